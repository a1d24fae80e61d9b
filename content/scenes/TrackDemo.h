#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "content/tracks/TrackLayoutData.h"
#include "content/tracks/TrackScene.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

struct ContentOptions;
class AIWaypointsContainer;
class RankWaypointsContainer;
class Zelk_AICarController;

// The drivers' view of a built layout: its ranking line and driving lines as containers, and a
// Zelk_AIBrakeZone on every brake zone. A race scene wires its cars to these.
struct TrackAIObjects {
  tx::Ref<RankWaypointsContainer> rankWay;
  std::vector<tx::Ref<AIWaypointsContainer>> aiways;
};

// Puts the containers on the layout's "RankWaypoints" and "AIWays/<k>" objects (filled in order) and
// brake-zone components on its "BrakeZone<i>" volumes, with the zone's target speed.
TrackAIObjects attachTrackAI(const TrackLayoutObjects& layout);

// Scene "TrackDemo<N>": the first layout of track N with eight cars on the grid, every one driven by
// its AI driver (the player's car template too, in slot 7), released at once, with no race rules:
// no countdown, clock, nitro gauge or race end, only the ranking pass that counts laps.
std::string trackDemoSceneName(int track);
void registerTrackDemoScenes(const ContentOptions& options);
void buildTrackDemoScene(tx::Scene& scene, int track, const ContentOptions& options);

// Runs a track demo: spawns the field at the start and ranks it every second frame.
class TrackDemo : public tx::Component {
  TX_COMPONENT(TrackDemo)
 public:
  static constexpr int kCars = 8;

  int track = 0;
  LevelSettings level;
  TrackAIObjects ai;
  std::vector<tx::Ref<tx::SceneObject>> grid;       // slots 0..7
  std::vector<tx::Ref<Zelk_AICarController>> cars;  // opponents in grid order, then the player's car
  std::vector<int> slots;                           // grid slot of each car

  // The running demo of the active scene, if any.
  static TrackDemo* active();

  // Makes the field and lets it go; runs before the first frame, or by hand in tests.
  void SpawnField();
  // One ranking pass: progress of every car, then ranks.
  void RankingPass();
  std::vector<Zelk_AICarController*> liveCars() const;
  // {"track": N, "cars": [{"slot", "racername", "carname", "lap", "rank", "pointNum", ...}]}
  nlohmann::json LapsReport() const;

  void onStart() override;
  void onLateFrame() override;

 private:
  bool spawned_ = false;
};
