#pragma once
#include <cstdint>
#include <memory>

#include "game/common/GameMode.h"
#include "game/common/AdGetType.h"

class GameControll;

// The process-wide race manager: created once by the application root and never destroyed, so it
// outlives every scene. Holds the controller of the race under way, counts the races of this run
// and remembers the menu's return panel and the pending reward kind.
class GameMgr {
 public:
  static inline GameMgr* Instance = nullptr;
  // The rewarded advertisement last asked for; read by the reward callback.
  static inline AdGetType gt = AdGetType::FreeCoins;
  // The panel the menu scene opens on its next start.
  static inline BackPanel bp = BackPanel::Normal;

  // The controller of the current race; replaced at each race start.
  std::shared_ptr<GameControll> gameControll;
  int32_t playnum = 0;        // races started in this run (not saved)
  int32_t inputControll = 0;  // driving-control scheme in use: 0 tilt, 1 buttons

  GameMgr();
  ~GameMgr();

  // The race operations (defined with the race, game/race/GameMgrRace.cpp).
  // The green light: the controller releases the cars.
  void GameStart();
  // One physics step of the race: nitro, opponents' nitro, lap clock, race clock.
  void GameUpdate();
  // true resumes (HUD and info shown, time scale 1), false pauses (both hidden, time scale 0).
  void GamePause(bool isPause);
  // The next race camera view.
  void SetCamera();
  // The other control scheme, for this race only.
  void SetControll();
  GameMgr(const GameMgr&) = delete;
  GameMgr& operator=(const GameMgr&) = delete;
};
