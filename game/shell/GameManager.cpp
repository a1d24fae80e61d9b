/*
 * Turns screen events into bridge messages, log lines and platform calls. A lifecycle call sets
 * GameLc::gameState first, then runs the caller's action, then sends its message, so the action
 * already sees the new state. GameStart takes no action, and MoreGame stops once the state is
 * recorded. The rewarded-advertisement request also leaves a callback with the sender, which pays
 * the coins when the Android side confirms.
 */
#include "game/shell/GameManager.h"

#include <exception>

#include "engine/core/Log.h"
#include "game/shell/ConsentAdmob.h"
#include "game/shell/ConsentUI.h"
#include "game/shell/GameInterface.h"
#include "game/shell/GameLc.h"
#include "game/shell/PlatformCall.h"
#include "game/shell/SendMsgAndroidUtil.h"

namespace {

void enter(GameStateLc state, const char* line) {
  GameLc::gameState = state;
  tx::Log::info(line);
}

// Exceptions from the caller's action end here, so the lifecycle message that follows is still
// sent. An empty action is skipped, because calling an empty std::function would throw.
void run(const GameManager::Action& action, const char* what) {
  if (!action) return;
  try {
    action();
  } catch (const std::exception& e) {
    tx::Log::error(std::string(what) + ": the caller's action failed: " + e.what());
  } catch (...) {
    tx::Log::error(std::string(what) + ": the caller's action failed");
  }
}

// Looked up on every call and not kept, since a sender can go away with its scene.
SendMsgAndroidUtil& sender() { return *SendMsgAndroidUtil::Instance(); }

}  // namespace

void GameManager::GameStart() {
  enter(GameStateLc::MENU, "Lc++GameStart");
  // Goes out as "LoadGameStart": LoadScene puts "Load" before the name.
  sender().LoadScene("GameStart");
}

void GameManager::LoadGame(const Action& action) {
  enter(GameStateLc::GAMEPLAY, "Lc++LoadGame");
  run(action, "LoadGame");
  sender().ClickStartGameBtn();
}

void GameManager::GamePause(const Action& action) {
  enter(GameStateLc::PAUSE, "Lc++GamePause");
  run(action, "GamePause");
  sender().ClickPauseBtn();
}

void GameManager::GameOver(const Action& action) {
  enter(GameStateLc::GAMEOVER, "Lc++GameOver");
  run(action, "GameOver");
  sender().GameOver();
}

void GameManager::BackMenu(const Action& action) {
  enter(GameStateLc::MENU, "Lc++ExitMenu");
  run(action, "BackMenu");
  sender().ClickReturnBtn();
}

void GameManager::ExitGame(const Action& action) {
  enter(GameStateLc::EXIT, "Lc++ExitGame");
  run(action, "ExitGame");
  sender().ClickQuitCurrentGameBtn();
}

void GameManager::MoreGame(const Action&) { enter(GameStateLc::MORE, "Lc++MoreGame"); }

void GameManager::RateGame() { PlatformCall::RateGame(); }

void GameManager::ShareOther() { PlatformCall::ShareOther(); }

void GameManager::OpenDownload(const std::string& pName) { PlatformCall::OpenDownload(pName); }

void GameManager::GetFreeCoint() {
  if (!freeReward_) {
    // The interface is read when the reward arrives, not when it is requested, so an
    // implementation installed in between is the one that gets the coins.
    freeReward_ = [] {
      if (!GameInterface::gameInterface) {
        tx::Log::error("reward not granted: no game interface is installed");
        return;
      }
      GameInterface::gameInterface->AddCoins(300);
    };
  }
  // Passed by value, so freeReward_ stays filled for later requests. The confirmation that pays
  // the 300 coins is "RewardFreeCoins".
  sender().ClickWatchAdBtn("FreeCoins", freeReward_);
}

void GameManager::ShowLeaderboardsRequested(int maxlevel, int type) {
  tx::Log::info("leaderboard requested: level " + std::to_string(maxlevel) + ", type " + std::to_string(type));
}

void GameManager::ShowAchievementsRequested(int cv1, int cv2, int cv3, int cv4, int cv5) {
  tx::Log::info("achievements requested: " + std::to_string(cv1) + " " + std::to_string(cv2) + " " +
                std::to_string(cv3) + " " + std::to_string(cv4) + " " + std::to_string(cv5));
}

void GameManager::SetRemoveAds(bool b) { tx::Log::info(std::string("advertisements removed: ") + (b ? "true" : "false")); }

void GameManager::OpenPrivateURL() {
  if (!ConsentAdmob::isLocationInEea) return;
  if (!ConsentUI::consentUI) {
    tx::Log::warning("consent dialog not shown: there is none in the scene");
    return;
  }
  ConsentUI::consentUI->ShowConsent(true, true);
}
