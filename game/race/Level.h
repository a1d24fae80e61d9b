#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class AIWaypointsContainer;
class RankWaypointsContainer;

// One track layout of a race scene, on the layout's root object. Holds the layout's race values and
// finds its banner holder and grid slots by name ("START/Font_GO", "FINSIH/Font_FINISH",
// "StartPoint/0".."7").
class Level : public tx::Component {
  TX_COMPONENT(Level)
 public:
  bool isForward = true;
  int startLap = 0;
  int startRank = 0;
  int endRank = 0;
  int showEndPos = 0;
  int currentRankWayPoint = 0;
  std::vector<tx::Ref<tx::SceneObject>> aiSpawnPoint;  // grid slots 0-7
  tx::Ref<tx::SceneObject> playerSpawnPoint;           // made slot 7 at race start
  tx::Ref<tx::SceneObject> Go;                         // banner holder at the line
  tx::Ref<tx::SceneObject> fireStartPos;               // fireworks of one-lap races
  tx::Ref<tx::SceneObject> currentLAP;                 // banner shown under Go
  // Each layout has its own ranking line and driving lines; GamePlay::StartGame takes the raced one's.
  tx::Ref<RankWaypointsContainer> rankWay;
  std::vector<tx::Ref<AIWaypointsContainer>> aiways;

  void onCreate() override;
  void onStart() override;
};
