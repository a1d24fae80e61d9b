#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"

// The outbound half of the bridge: every operation sends one short message through the Android-side
// helper's "invoke". It also keeps the reward callbacks, by reward key, that a confirmation runs.
class SendMsgAndroidUtil : public tx::Component {
  TX_COMPONENT(SendMsgAndroidUtil)
 public:
  static constexpr const char* JavaClassStr = "com.android.boot.faker.AndroidHelper";
  static constexpr const char* methodNameStr = "invoke";
  using Action = std::function<void()>;

  // The sender of the loaded scenes (one is added to the active scene when none is there). Each
  // new lookup also creates a new Android-side helper object.
  static SendMsgAndroidUtil* Instance();
  // Forgets the sender and the helper object, as a fresh start of the application would.
  static void Reset();
  // The helper object could be created (messages can go out).
  static bool HasJavaObject() { return javaObj.has_value(); }

  // The default reward callback (registered with an empty reward type).
  Action myAction;
  // Reward callbacks by reward key; created on first registration.
  std::optional<std::map<std::string, Action>> acDirect;

  void ClickOpenSettingBtn(bool isOpen);
  void ClickStartGameBtn();
  void ClickPauseBtn();
  void ClickContinueGameBtn();
  void ClickQuitCurrentGameBtn();
  void GameOver();
  void ClickReturnBtn();
  void ClickSelectBtn(const std::string& btnName);
  void ClickSkillUpBtn(const std::string& skillName);
  // Asks for a rewarded advertisement; `ac` runs when the Android side confirms with the same key.
  void ClickWatchAdBtn(const std::string& adType, Action ac);
  void ClickOpenUIBtn(const std::string& uiName, bool isOpen);
  void LoadScene(const std::string& scenceName);
  void ClickRestartGameBtn();
  void ClickExitGameBtn();
  void ClickHomeBtn();
  void ClickBgMusicBtn(bool isClose);
  void ClickAudioBtn(bool isClose);
  void ClickVibrateBtn(bool isClose);
  void ClickRankBtn(bool isClose);
  void ClickOpenSkinBtn(bool isClose);
  void ClickConfirmBtn();
  void ClickCancleBtn();
  void ClickBuyBtn();
  void ClickStoreBtn();
  void ClickUseSkillBtn();

  // A confirmation from the Android side: runs the callback registered for `str` (the default
  // callback for an empty message).
  void RunReward(const std::string& str);

 private:
  static void Send(const std::string& msg);

  static inline tx::Ref<SendMsgAndroidUtil> instance;
  static inline std::optional<tx::JavaObject> javaObj;
};
