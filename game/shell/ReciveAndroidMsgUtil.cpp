/*
 * Receives reward confirmations from the Android side and hands their text to the current sender,
 * which finds the matching callback.
 */
#include "game/shell/ReciveAndroidMsgUtil.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/shell/SendMsgAndroidUtil.h"

void ReciveAndroidMsgUtil::Reset() {
  instance = nullptr;
  mark.clear();
}

void ReciveAndroidMsgUtil::onCreate() {
  tx::Scene* scene = tx::engine().activeScene();
  std::string sceneName = scene ? scene->name() : std::string();
  // Compares only with the scene of the last receiver started. Loading A twice in a row destroys
  // the second copy; loading B after A keeps B's receiver and points instance at it.
  if (sceneName == mark) {
    tx::engine().destroy(&object());
  } else {
    tx::engine().dontDestroyOnLoad(object());
    instance = this;
  }
  mark = sceneName;
}

bool ReciveAndroidMsgUtil::receiveMessage(const std::string& method, const std::string& message) {
  // False tells the caller that this receiver does not handle the method.
  if (method != MethodName) return false;
  GetAndroidMsg(message);
  return true;
}

void ReciveAndroidMsgUtil::GetAndroidMsg(const std::string& str) {
  // Messages come from outside the game: nothing long is looked at.
  if (str.size() > tx::kMaxInboundMessage) {
    tx::Log::warning("reward message refused: " + std::to_string(str.size()) + " bytes, more than " +
                     std::to_string(tx::kMaxInboundMessage));
    return;
  }
  if (SendMsgAndroidUtil* sender = SendMsgAndroidUtil::Instance()) sender->RunReward(str);
}
