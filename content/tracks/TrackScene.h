#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/tracks/TrackLayoutData.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Scene;
class SceneObject;
}  // namespace tx

// Target speed of a brake zone, in km/h, read by the AI drivers that enter it.
class BrakeZoneInfo : public tx::Component {
  TX_COMPONENT(BrakeZoneInfo)
 public:
  float targetSpeed = 50.0f;
  float cornerRadius = 0.0f;  // metres, for tuning and debugging
};

// A tutorial marker volume: the brake or the drift lesson starts when the player's car enters.
class TrackHintZone : public tx::Component {
  TX_COMPONENT(TrackHintZone)
 public:
  HintZoneKind kind = HintZoneKind::Brake;
};

// Builds the scene's navigation mesh from its layout's road when the layout is switched on, so
// that of several layouts in one scene only the one raced is navigable. The built tiles are kept in
// the navigation cache under `cacheName`, so the next load of the layout reads them back.
class TrackNavSource : public tx::Component {
  TX_COMPONENT(TrackNavSource)
 public:
  std::shared_ptr<const std::vector<tx::Vec3>> vertices;  // road surface in the layout root's space
  std::shared_ptr<const std::vector<uint32_t>> indices;
  std::string cacheName;  // empty: built every time
  bool built = false;

  void onEnable() override;
  bool build();
};

struct TrackTrafficLaneObjects {
  bool forward = true;
  tx::Ref<tx::SceneObject> lane;
  std::vector<tx::Ref<tx::SceneObject>> points;
};

// The objects a race scene wires to its race components.
struct TrackLayoutObjects {
  tx::Ref<tx::SceneObject> root;          // "Level<index>", carries the layout
  tx::Ref<tx::SceneObject> road;
  tx::Ref<tx::SceneObject> startBanner;   // "START/Font_GO"
  tx::Ref<tx::SceneObject> finishBanner;  // "FINSIH/Font_FINISH"
  tx::Ref<tx::SceneObject> fireStartPos;  // inactive, at the line
  tx::Ref<tx::SceneObject> items;         // bottles and obstacles: removed on traffic maps
  std::array<tx::Ref<tx::SceneObject>, 8> startPoints;
  tx::Ref<tx::SceneObject> rankWaypointsRoot;
  std::vector<tx::Ref<tx::SceneObject>> rankWaypoints;
  std::vector<tx::Ref<tx::SceneObject>> aiWayRoots;
  std::vector<std::vector<tx::Ref<tx::SceneObject>>> aiWays;
  std::vector<tx::Ref<tx::SceneObject>> brakeZones;
  std::vector<tx::Ref<tx::SceneObject>> bottles;
  std::vector<tx::Ref<tx::SceneObject>> obstacles;
  std::vector<tx::Ref<tx::SceneObject>> hints;
  std::vector<TrackTrafficLaneObjects> trafficLanes;
};

struct TrackSceneOptions {
  // Build the navigation mesh when the layout becomes active (see TrackNavSource).
  bool navMesh = true;
};

// Turns layout data into scene objects under `parent` (or as a root): road (layer "Road", tag
// "Road") and walls (tag "Wall") with mesh colliders, scenery on layer "Scene" with box colliders,
// the start and finish banner holders, grid slots, ranking waypoints, driving lines, brake zones,
// bottles, obstacles, tutorial markers and traffic lanes.
TrackLayoutObjects buildTrackLayout(tx::Scene& scene, const TrackLayoutData& data, tx::SceneObject* parent = nullptr,
                                    const TrackSceneOptions& options = {});

// The road surface as the navigation mesh wants it (world space of the layout as built).
void trackNavInput(const TrackLayoutData& data, std::vector<tx::Vec3>& vertices, std::vector<uint32_t>& indices);
// The navigation cache's name for a layout's mesh.
std::string trackNavCacheName(const TrackLayoutData& data);
// Builds `scene`'s navigation mesh from the layout's road now (or reads it from the cache). False
// (logged) on failure.
bool buildTrackNavMesh(tx::Scene& scene, const TrackLayoutData& data);

// Loads the asset of race scene `sceneId`, builds layout `layoutIndex` and assembles it.
// Failures are logged (naming the asset) and give an empty result.
TrackLayoutObjects buildTrackScene(tx::Scene& scene, int sceneId, int layoutIndex, tx::SceneObject* parent = nullptr,
                                   const TrackSceneOptions& options = {});
