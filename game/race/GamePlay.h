#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class AIWaypointsContainer;
class CameraLookScene;
class CameraStartAni;
class Level;
class RankWaypointsContainer;

// The race scene's root: picks the layout of the current map, builds the race controller for the map's
// mode, lets it spawn the field and bind the HUD, and forwards the physics steps and (every second
// frame) the ranking to the controller while the race runs. The race end disables it.
class GamePlay : public tx::Component {
  TX_COMPONENT(GamePlay)
 public:
  static inline tx::Ref<GamePlay> Instance;

  bool guideScene = false;  // the tutorial scene: its controller and always the first layout
  tx::Ref<Level> currentLevel;
  std::vector<tx::Ref<Level>> levels;  // by the maps' levelindex
  tx::Ref<RankWaypointsContainer> rankWay;
  std::vector<tx::Ref<AIWaypointsContainer>> aiways;  // the first is also the player's line
  tx::Ref<CameraLookScene> cls;
  tx::Ref<CameraStartAni> csa;  // the template, replaced by its live copy at race start
  std::string cm;               // reflection map handed to the player's car
  tx::Ref<tx::SceneObject> prefabsGo;
  tx::Ref<tx::SceneObject> prefabsFINISH;
  tx::Ref<tx::SceneObject> prefabsLAP2;
  tx::Ref<tx::SceneObject> prefabsLAP3;

  // Level, controller, field and HUD bindings; called by the start panel before the fly-over.
  void StartGame();
  // The grid camera sweep, after the fly-over.
  void StarGame();
  // Replaces the banner at the line with a new copy of `go`.
  void CrateobjInGO(const tx::Ref<tx::SceneObject>& go);

  void onCreate() override;
  void onDestroy() override;
  void onPhysicsStep() override;
  void onLateFrame() override;
};
