#pragma once
#include <functional>
#include <string>

// The static facade screens use to tell the Android side what happens: lifecycle events, store
// pages, sharing, rewarded advertisements.
class GameManager {
 public:
  using Action = std::function<void()>;

  // Each lifecycle call records the state, logs its "Lc++" line, runs `action` and sends its message.
  static void GameStart();
  static void LoadGame(const Action& action = {});
  static void GamePause(const Action& action = {});
  static void GameOver(const Action& action = {});
  static void BackMenu(const Action& action = {});
  static void ExitGame(const Action& action = {});
  // Records the state only; `action` is not run.
  static void MoreGame(const Action& action = {});

  static void RateGame();
  static void ShareOther();
  static void OpenDownload(const std::string& pName);
  // Asks for a rewarded advertisement; the reward follows GameMgr::gt.
  static void GetFreeCoint();
  static void ShowLeaderboardsRequested(int maxlevel, int type);
  static void ShowAchievementsRequested(int cv1, int cv2, int cv3, int cv4, int cv5);
  // Called when the flag that removes advertisements changes.
  static void SetRemoveAds(bool b);
  // Players in the European Economic Area get the consent dialog again, with its close button.
  static void OpenPrivateURL();

 private:
  static inline Action freeReward_;
};
