#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/platform/Platform.h"
#include "game/shell/GameSettings.h"

// Finds out once per installation, through the Android-side consent checker, whether the player is
// in the European Economic Area, and opens the consent dialog while a choice is missing there.
// Its trace goes to the on-screen log.
class ConsentAdmob : public tx::Component {
  TX_COMPONENT(ConsentAdmob)
 public:
  static constexpr const char* isLocationInEeaStr = "isLocationInEeaStr";
  static constexpr const char* isShowNonPersonalizedAdRequestsStr = "mShowNonPersonalizedAdRequestsStr";
  static constexpr const char* ConsentClass = "com.admob.eu.consent.AdMobEUConsent";
  static constexpr float PollSeconds = 3.0f;

  static inline tx::Ref<ConsentAdmob> consentAdmob;
  static inline bool isLocationInEea = false;
  static inline bool isShowNonPersonalizedAdRequests = false;
  static inline std::optional<tx::JavaObject> adMobEUConsent;

  // The publisher account identifier of the application's advertising account: the build's
  // setting (GameSettings::publisherId) when the component is made.
  std::string publisherId = GameSettings::publisherId;

  static void setIsLocationInEea(bool b);
  static void setIsShowNonPersonalizedAdRequests(bool b);
  // Forgets the in-memory state, as a fresh start of the application would.
  static void Reset();

  void onEnable() override;

 private:
  tx::Routine CheckIsLocationInEea();
};
