#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "content/tracks/TrackLayoutData.h"
#include "content/tracks/TrackScene.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

struct ContentOptions;
class AIWaypointsContainer;
class Car;
class GameControll;
class Map;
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

// A race of a track that no save game holds: the track's first career map on its first layout, with
// the career's rivals for the track topped up to seven, `laps` laps, the classic rules, and the map's
// advised car. It lives in memory only: while it is applied, MapManager::currentMap and
// CarManager::currentCar point at it, and the previous choice comes back when it goes. Setting them
// stores nothing; the race itself only stores at its end.
class DemoRaceChoice {
 public:
  static constexpr int kCars = 8;

  DemoRaceChoice(int track, int laps);
  ~DemoRaceChoice();
  DemoRaceChoice(const DemoRaceChoice&) = delete;
  DemoRaceChoice& operator=(const DemoRaceChoice&) = delete;

  // Makes the map (once) and sets it and the car as current. Needs the application root's managers;
  // false without them, and false (logged) when the track has no career map or the car no entry.
  bool Apply();
  Map* map() const { return map_.get(); }
  int track() const { return track_; }

 private:
  int track_;
  int laps_;
  std::unique_ptr<Map> map_;
  Car* car_ = nullptr;
  bool applied_ = false;
  Map* previousMap_ = nullptr;
  Car* previousCar_ = nullptr;
};

// Scene "TrackDemo<N>": race scene N (buildRaceScene) raced as a developer view, every car on its AI
// driver (autopilot) and released at once: no opening, and laps without end. The race is the
// controller's, as in a career race: spawning, ranking, clock, nitro, HUD and race camera.
std::string trackDemoSceneName(int track);
void registerTrackDemoScenes(const ContentOptions& options);
void buildTrackDemoScene(tx::Scene& scene, int track, const ContentOptions& options);

// The demo's director: applies the demo's race choice, sets the race up (GamePlay::StartGame) and gives
// the green light at once (GameMgr::GameStart), before the first frame. Puts the previous map, car
// and autopilot back when it goes.
class TrackDemo : public tx::Component {
  TX_COMPONENT(TrackDemo)
 public:
  static constexpr int kCars = DemoRaceChoice::kCars;
  // Laps the demo's map asks for: more than any run will drive, so the race never ends.
  static constexpr int kLaps = 1000000;

  int track = 0;
  // What the demo races, for tools and tests; filled when the field is on the road: the layout's
  // settings, ranking and driving lines, grid slots 0..7, and the controller's cars (opponents in grid
  // order, then the player's car).
  LevelSettings level;
  TrackAIObjects ai;
  std::vector<tx::Ref<tx::SceneObject>> grid;
  std::vector<tx::Ref<Zelk_AICarController>> cars;

  // The running demo of the active scene, if any.
  static TrackDemo* active();

  // Made by the scene builder (applied at once where the managers already exist, so the scene's
  // minimap is drawn for the demo's layout).
  std::shared_ptr<DemoRaceChoice> choice;

  // The race controller of this demo; none before the start or when the set-up failed.
  GameControll* controller() const;
  std::vector<Zelk_AICarController*> liveCars() const;
  // {"track": N, "cars": [{"slot", "racername", "carname", "lap", "rank", "pointNum", "alltime"}]}
  nlohmann::json LapsReport() const;

  void onStart() override;
  void onDestroy() override;

 private:
  tx::Routine ShowFinishHolder();
  bool started_ = false;
  bool previousAutopilot_ = false;
};
