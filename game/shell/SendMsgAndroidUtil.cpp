/*
 * Sends game events to a Java object as short text messages and runs the reward callbacks it
 * confirms. Instance finds or creates the sender and the Java object behind it, and the Click
 * methods mostly just choose the text for Send. A reward request stores its callback under the key
 * it sends; the confirmation comes back through RunReward with that key.
 */
#include "game/shell/SendMsgAndroidUtil.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// A throwing callback is logged here, so the exception does not travel back into the code that
// delivered the confirmation.
void runCallback(const SendMsgAndroidUtil::Action& fn, const std::string& key) {
  try {
    fn();
  } catch (const std::exception& e) {
    tx::Log::error("reward callback for '" + key + "' failed: " + e.what());
  } catch (...) {
    tx::Log::error("reward callback for '" + key + "' failed");
  }
}

}  // namespace

// The quick return applies while the known sender exists. Once it is gone, the next call searches
// the scene again and creates a new Java object as well.
SendMsgAndroidUtil* SendMsgAndroidUtil::Instance() {
  if (instance) return instance.get();
  instance = tx::engine().findObjectOfType<SendMsgAndroidUtil>();
  if (!instance) {
    // Screens send without checking, so the bridge brings its own sender when a scene has none;
    // it goes with the scene, as a placed one would.
    tx::Scene* scene = tx::engine().activeScene();
    // Without an active scene, the sender is made in the keep-alive scene.
    tx::Scene& home = scene ? *scene : tx::engine().keepAliveScene();
    instance = home.createObject("SendMsgAndroidUtil")->addComponent<SendMsgAndroidUtil>();
  }
  auto created = tx::Platform::get().peer().createObject(JavaClassStr);
  if (created) {
    javaObj = *created.value;
  } else {
    tx::Log::error("JavaObject异常");
    tx::Log::warning(std::string(JavaClassStr) + ": " + created.error);
  }
  // The sender is returned even if the Java object could not be created; Send then does nothing
  // while javaObj is empty.
  return instance.get();
}

void SendMsgAndroidUtil::Reset() {
  instance = nullptr;
  javaObj.reset();
}

void SendMsgAndroidUtil::Send(const std::string& msg) {
  if (!javaObj) return;
  auto sent = tx::Platform::get().peer().callMethod(*javaObj, methodNameStr, msg);
  if (!sent) tx::Log::error("message '" + msg + "' not sent: " + sent.error);
}

void SendMsgAndroidUtil::ClickOpenSettingBtn(bool isOpen) { Send(isOpen ? "OpenSetting" : "CloseSetting"); }
void SendMsgAndroidUtil::ClickStartGameBtn() { Send("StartGame"); }
void SendMsgAndroidUtil::ClickPauseBtn() { Send("PauseGame"); }
void SendMsgAndroidUtil::ClickContinueGameBtn() { Send("ContinueGame"); }
void SendMsgAndroidUtil::ClickQuitCurrentGameBtn() { Send("QuitCurrentGame"); }
void SendMsgAndroidUtil::GameOver() { Send("GameOver"); }
void SendMsgAndroidUtil::ClickReturnBtn() { Send("ReturnBtn"); }
void SendMsgAndroidUtil::ClickSelectBtn(const std::string& btnName) { Send("Click" + btnName); }
void SendMsgAndroidUtil::ClickSkillUpBtn(const std::string& skillName) { Send("SkillUp" + skillName); }

void SendMsgAndroidUtil::ClickWatchAdBtn(const std::string& adType, Action ac) {
  // "FreeCoins" becomes "RewardFreeCoins", and RunReward must receive exactly that text. An empty
  // type sends plain "Reward", and its callback is run by an empty confirmation.
  const std::string key = "Reward" + adType;
  // With no Java object nothing could confirm the reward, so the callback is not stored either.
  if (!javaObj) return;
  // The callback is stored before the message goes out, so even an immediate confirmation finds
  // it. An empty action sends the request and leaves an earlier callback in place.
  if (ac) {
    if (adType.empty()) {
      myAction = std::move(ac);
    } else {
      if (!acDirect) acDirect.emplace();
      (*acDirect)[key] = std::move(ac);  // a newer request with the same key replaces the callback
    }
  }
  Send(key);
}

void SendMsgAndroidUtil::ClickOpenUIBtn(const std::string& uiName, bool isOpen) {
  // Closing does not say which screen: "Shop" opens as "OpenShop" but closes as "CloseUIBtn".
  Send(isOpen ? "Open" + uiName : std::string("CloseUIBtn"));
}
void SendMsgAndroidUtil::LoadScene(const std::string& scenceName) { Send("Load" + scenceName); }
void SendMsgAndroidUtil::ClickRestartGameBtn() { Send("RestartGame"); }
void SendMsgAndroidUtil::ClickExitGameBtn() { Send("ExitGame"); }
void SendMsgAndroidUtil::ClickHomeBtn() { Send("HomeBtn"); }
// In these switches true means close, the reverse of the isOpen flag used for settings and
// screens.
void SendMsgAndroidUtil::ClickBgMusicBtn(bool isClose) { Send(isClose ? "CloseBgMusic" : "OpenBgMusic"); }
void SendMsgAndroidUtil::ClickAudioBtn(bool isClose) { Send(isClose ? "CloseAudio" : "OpenAudio"); }
void SendMsgAndroidUtil::ClickVibrateBtn(bool isClose) { Send(isClose ? "CloseVibrate" : "OpenVibrate"); }
void SendMsgAndroidUtil::ClickRankBtn(bool isClose) { Send(isClose ? "CloseRank" : "OpenRank"); }
void SendMsgAndroidUtil::ClickOpenSkinBtn(bool isClose) { Send(isClose ? "CloseSelectSkin" : "OpenSelectSkin"); }
void SendMsgAndroidUtil::ClickConfirmBtn() { Send("ConfirmBtn"); }
void SendMsgAndroidUtil::ClickCancleBtn() { Send("CancleBtn"); }
void SendMsgAndroidUtil::ClickBuyBtn() { Send("BuyBtn"); }
void SendMsgAndroidUtil::ClickStoreBtn() { Send("StoreBtn"); }
void SendMsgAndroidUtil::ClickUseSkillBtn() { Send("UseSkillBtn"); }

void SendMsgAndroidUtil::RunReward(const std::string& str) {
  if (str.empty()) {
    if (!myAction) return;
    Action fn = myAction;  // the callback may register a new one while it runs
    runCallback(fn, str);
    tx::Log::error("默认奖励发放!");
    return;
  }
  if (acDirect) {
    auto it = acDirect->find(str);
    // The key must match exactly, and an entry holding an empty function counts as unregistered.
    if (it != acDirect->end() && it->second) {
      // Run from a copy, because the callback may request the same reward again and so replace the
      // stored function while it is still executing.
      Action fn = it->second;
      runCallback(fn, str);
      tx::Log::info("有参奖励发放!");
      return;
    }
  }
  tx::Log::error("参数异常或未注册Action");
}
