#pragma once
// Shared set-up of the bridge and consent tests: a fresh platform with the scripted peer and a
// clean slate for the bridge's process-wide state.
#include <memory>

#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedPeer.h"
#include "game/shell/ConsentAdmob.h"
#include "game/shell/ConsentUI.h"
#include "game/screens/GameInterfaceImp.h"
#include "game/shell/GameLc.h"
#include "game/shell/LogsLc.h"
#include "game/shell/ReciveAndroidMsgUtil.h"
#include "game/shell/SendMsgAndroidUtil.h"

namespace bridgetest {

inline tx::ScriptedPeer& useScriptedPeer() {
  auto peer = std::make_unique<tx::ScriptedPeer>();
  tx::ScriptedPeer& ref = *peer;
  tx::Platform::get().setPeer(std::move(peer));
  return ref;
}

// Forgets everything a previous run of the application left in static state.
inline void freshStart() {
  tx::Platform::get().reset();
  tx::Platform::get().setEventSink([](const std::string&, const nlohmann::json&) {});
  SendMsgAndroidUtil::Reset();
  ReciveAndroidMsgUtil::Reset();
  ConsentAdmob::Reset();
  ConsentUI::consentUI = nullptr;
  GameInterfaceImp::allRecond = 0;
  GameInterfaceImp::RewardPanel = nullptr;
  GameInterfaceImp::action = nullptr;
  GameInterface::SetInterface(nullptr);
  GameLc::gameState = GameStateLc::MENU;
  LogsLc::logstr.clear();
}

}  // namespace bridgetest
