#pragma once
#include "game/race/GameControll.h"

// The tutorial race "Guide": the player alone on the layout (no opponents, no traffic), an empty
// nitro gauge, the HUD bound to the tutorial's own handlers, and the lessons of GuideView. Finishing
// the laps marks the tutorial as done in the profile and goes back to the menu scene; there is no
// results screen, no award and no map progress.
class GC_Guide : public GameControll {
 public:
  // The menu scene the tutorial returns to.
  static constexpr const char* kMenuScene = "Garage";

  GC_Guide();
  void GameStart(const std::vector<tx::Ref<AIWaypointsContainer>>& points,
                 const std::vector<tx::Ref<tx::SceneObject>>& aiSpawnPoint) override;
  void LoadMaps() override;
  void GameRacing() override;
  void GameOver() override;
  void CalculateStar(int rank) override;
};
