// Eight AI-driven cars race three laps of every track, headless at the fixed step, from a fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/scenes/TrackDemo.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Sprite.h"
#include "game/common/GameLayers.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/RankWaypointsContainer.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "tests/support/ContentBoot.h"
#include "tests/support/RunTarvix.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kLaps = 3;
constexpr float kMaxStuckSeconds = 10.0f;
constexpr float kMaxRaceSeconds = 600.0f;
// Safety-net resets a car may need in a race: brake zones keep every car on the road, bar a rare
// crash in the pack.
constexpr int kMaxPutBacksPerCar = 1;

// The laps a car must have after passing `passes` ranking waypoints from the grid: the first crossing
// of the start line starts the race, every later one ends a lap, and so does every crossing of a
// separate finish waypoint.
int expectedLap(const Zelk_AICarController& c, int startLap, int waypointCount) {
  const int n = waypointCount, passes = c.pointNum;
  auto crossings = [&](int index) {
    int first = (index - c.startRank + n) % n + 1;  // the pass that crosses `index` first
    return passes < first ? 0 : (passes - first) / n + 1;
  };
  int lap = startLap + std::max(0, crossings(c.startRank) - 1);
  if (c.endRankWaypoint != c.startRank) lap += crossings(c.endRankWaypoint);
  return lap;
}

class RaceIntegration : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { boot_.emplace(20240601); }
  void TearDown() override { boot_.reset(); }

  std::optional<ContentBoot> boot_;
};

TEST_P(RaceIntegration, SevenOpponentsFinishThreeLapsInWaypointOrder) {
  const int track = GetParam();
  tx::LogCapture log;
  ASSERT_TRUE(tx::engine().loadScene(trackDemoSceneName(track)));
  tx::engine().frame(kStep);
  TrackDemo* demo = TrackDemo::active();
  ASSERT_NE(demo, nullptr) << "track " << track << " built no demo";
  ASSERT_EQ(demo->cars.size(), static_cast<size_t>(TrackDemo::kCars));
  const int n = static_cast<int>(demo->ai.rankWay->waypoints.size());
  const int startLap = demo->level.startLap;

  std::vector<Zelk_AICarController*> cars = demo->liveCars();
  std::vector<Zelk_AICarController*> opponents;
  for (auto* c : cars)
    if (!c->isPlayer) opponents.push_back(c);
  ASSERT_EQ(opponents.size(), 7u);

  // Whose safety net logged each reset: at the moment it logs, the car's own timer stands at its limit.
  std::map<const Zelk_AICarController*, int> putBacks;
  int unowned = 0;
  struct Sink {
    int handle;
    ~Sink() { tx::Log::removeSink(handle); }  // also when an assertion ends the race early
  } sink{tx::Log::addSink([&](const tx::LogEntry& e) {
    if (e.text.find("back to ranking waypoint") == std::string::npos) return;
    for (auto* c : cars)
      if (e.text.rfind("'" + c->object().name + "'", 0) == 0 &&
          (c->offRoadTime >= c->offRoadResetTime || c->noProgressTime >= c->stuckResetTime)) {
        ++putBacks[c];
        return;
      }
    ++unowned;
  })};

  std::map<const Zelk_AICarController*, int> lastPoints;
  std::map<const Zelk_AICarController*, float> stillFor, worstStill;
  auto done = [&] {
    return std::all_of(opponents.begin(), opponents.end(),
                       [&](auto* c) { return c->lap >= startLap + kLaps; });
  };

  float t = 0.0f;
  int checks = 0;
  while (!done() && t < kMaxRaceSeconds) {
    tx::engine().frame(kStep);
    t += kStep;
    // A car that passes no ranking waypoint for a while is stuck (they lie a few metres apart).
    for (auto* c : cars) {
      if (c->pointNum != lastPoints[c]) {
        lastPoints[c] = c->pointNum;
        stillFor[c] = 0.0f;
      } else {
        stillFor[c] += kStep;
        worstStill[c] = std::max(worstStill[c], stillFor[c]);
      }
    }
    // Right after a ranking pass (even frames) progress and ranks agree.
    if (tx::clock().frameCount % 2 != 0) continue;
    ++checks;
    for (auto* a : cars) {
      ASSERT_EQ(a->lap, expectedLap(*a, startLap, n)) << a->racername << " at " << t << " s";
      ASSERT_GE(a->rank, 1);
      ASSERT_LE(a->rank, TrackDemo::kCars);
      for (auto* b : cars) {
        bool aAhead = a->lap > b->lap || (a->lap == b->lap && a->pointNum > b->pointNum);
        if (aAhead) {
          ASSERT_LT(a->rank, b->rank)
              << a->racername << " is ahead of " << b->racername << " at " << t << " s";
        }
      }
    }
  }
  EXPECT_GT(checks, 0);
  for (auto* c : opponents) {
    EXPECT_GE(c->lap, startLap + kLaps) << c->racername << " (" << c->carname << ") after " << t << " s";
    EXPECT_LE(worstStill[c], kMaxStuckSeconds) << c->racername << " (" << c->carname << ") stood still";
  }
  int putBack = unowned;
  for (auto* c : cars) {
    putBack += putBacks[c];
    EXPECT_LE(putBacks[c], kMaxPutBacksPerCar)
        << c->racername << " (" << c->carname << ") was put back on the track " << putBacks[c] << " times";
  }
  EXPECT_EQ(unowned, 0) << "a reset no car of the field owns";
  for (const auto& e : log.entries())
    if (e.level != tx::LogLevel::Info) ADD_FAILURE() << e.text;
  RecordProperty("simulated_seconds", std::to_string(t));
  // Drivers that lost the track and were put back on it by their safety nets.
  RecordProperty("put_back", putBack);
}

TEST(TrackDemoCommand, PrintsEveryCarsLapsAtTheEnd) {
  std::string dir = makeTempDir("trackdemo");
  TarvixRun r = runTarvix({"--headless", "--track-demo", "4", "--frames", "300", "--prefs", dir + "/p.db"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::set<int> slots;
  while (std::getline(lines, line)) {
    auto e = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(e.is_discarded()) << line;
    if (e["event"] == "log") {
      EXPECT_EQ(e["level"], "info") << line;
    }
    if (e["event"] != "laps") continue;
    EXPECT_EQ(e["track"], 4);
    EXPECT_EQ(e["lap"], 0) << "five seconds are not a lap";
    EXPECT_GT(e["pointNum"].get<int>(), 0) << "every car has left the grid";
    slots.insert(e["slot"].get<int>());
  }
  EXPECT_EQ(slots.size(), 8u);

  TarvixRun bad = runTarvix({"--headless", "--track-demo", "9", "--frames", "1", "--prefs", dir + "/p.db"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--track-demo"), std::string::npos) << bad.err;
}

INSTANTIATE_TEST_SUITE_P(Tracks, RaceIntegration, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const auto& info) { return "Track" + std::to_string(info.param); });

}  // namespace
