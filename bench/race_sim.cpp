// Whole three-lap races of eight cars, simulated headless at the fixed physics step, as fast as the
// machine allows, booted as `tarvix --headless` boots the game.
//
// BM_RaceScene: the real race scene of each track (the scene `--race` loads: controller, ranking, AI
// drivers, HUD, minimap, labels, race camera) with the track demo's race choice for three laps: the
// track's first career map with a full grid of eight, every car on autopilot. The opening (fly-over,
// countdown) runs first and is counted apart ("opening_s", "opening_step_us"); the race is timed from
// the green light to the player's finish.
// BM_RaceTraffic: the same race on track 6 without traffic (0) and with the full traffic of the
// track's traffic map, map 23 (1): its traffic cars and police cars, launched at the green light.
// The police come for a player faster than a trigger speed the autopilot seldom reaches, so here it
// is set to nought: both police cars chase from the start, the dearest case. "traffic_max" and
// "police_max" count the most traffic and police cars out at once; the goal is a step with traffic
// within a quarter of the step without. (The track demo's race of tracks 5 and 6,
// their first career maps, brings those maps' traffic too.)
// BM_TrackDemo: the track demo (the same race scene without the opening) until all eight cars have
// three laps.
//
// Counters: "realtime_ratio" is simulated seconds per second of wall time (above 1: faster than the
// race would take live); "step_us" the wall time of one 0.02 s step of the whole race (one frame with
// one physics step), "cpu_step_us" the same by the thread's CPU time; "simulated_s" the race's length.
//
// BM_FirstFrame: from asking for a track demo scene to the end of its first frame (the race scene built,
// its navigation mesh built or read back, the field spawned), with the navigation cache warm (the
// track was loaded before) and cold (an empty cache folder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/Boot.h"
#include "content/race/RaceScene.h"
#include "content/scenes/TrackDemo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavWorld.h"
#include "game/common/GameMgr.h"
#include "game/data/GameDataGet.h"
#include "game/data/Map.h"
#include "game/race/GameControll.h"
#include "game/shell/GameContext.h"
#include "game/vehicles/EasyAISpawn.h"
#include "game/vehicles/Zelk_AICarController.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kLaps = 3;
constexpr float kGiveUpSeconds = 900.0f;
constexpr float kOpeningGiveUpSeconds = 30.0f;

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// This process's own folder (two benchmark runs at once must not share or delete each other's),
// removed when the process ends.
const std::filesystem::path& benchDir() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "tarvix-bench-race-XXXXXX").string();
      if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static Folder folder;
  return folder.path;
}

// Boots the game once for every benchmark of the process, as `tarvix --headless` does (into the menu
// scene, whose root lives on), with a navigation cache of its own.
bool boot(std::string& error) {
  static bool booted = false;
  static std::string bootError;
  if (!booted) {
    booted = true;
    const auto& dir = benchDir();
    if (dir.empty()) {
      bootError = "no temporary folder";
    } else {
      tx::NavMeshCache::setFolder(dir / "cache");
      tx::Log::addSink([](const tx::LogEntry&) {});
      Options options;
      options.headless = true;
      options.prefsPath = (dir / "prefs.db").string();
      options.seed = 20240601;
      if (bootGame(options, bootError) != 0 && bootError.empty()) bootError = "the game did not boot";
      tx::engine().frame(kStep);
    }
  }
  error = bootError;
  return error.empty();
}

// Wall and thread CPU time of a stretch of frames, and the simulated time they covered.
struct Stretch {
  double simulated = 0, wall = 0, cpu = 0;
  long steps = 0;

  // Steps frames while `more` holds, up to `limit` simulated seconds.
  void run(const std::function<bool()>& more, float limit) {
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = threadCpuSeconds();
    float t = 0;
    while (more() && t < limit) {
      tx::engine().frame(kStep);
      t += kStep;
      ++steps;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += threadCpuSeconds() - cpu0;
    simulated += t;
  }
};

void report(benchmark::State& state, const Stretch& race, const std::string& prefix = "") {
  auto perStep = [](double seconds, long steps) { return steps > 0 ? 1e6 * seconds / static_cast<double>(steps) : 0; };
  if (prefix.empty()) {
    state.counters["simulated_s"] = benchmark::Counter(race.simulated, benchmark::Counter::kAvgIterations);
    state.counters["realtime_ratio"] = race.wall > 0 ? race.simulated / race.wall : 0;
    state.counters["step_us"] = perStep(race.wall, race.steps);
    // The same by the thread's own CPU time: what the step costs when the core is shared with others.
    state.counters["cpu_step_us"] = perStep(race.cpu, race.steps);
  } else {
    state.counters[prefix + "_s"] = benchmark::Counter(race.simulated, benchmark::Counter::kAvgIterations);
    state.counters[prefix + "_step_us"] = perStep(race.wall, race.steps);
  }
}

GameControll* raceController() {
  return GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr;
}

// The traffic out at the moment, the most of it so far.
struct TrafficCount {
  int traffic = 0, police = 0;
  void look() {
    if (EasyAISpawn* spawn = EasyAISpawn::Instacne.get()) {
      traffic = std::max(traffic, spawn->currentActiveBusNum);
      police = std::max(police, spawn->currentActivePoliceNum);
    }
  }
};

// Three-lap races of the track's race scene, one per iteration; `setUp` may change the map first,
// `atStart` the race at its green light.
void raceScene(benchmark::State& state, int track, const std::function<void(Map&)>& setUp = {},
               const std::function<void()>& atStart = {}) {
  std::string error;
  if (!boot(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Stretch opening, race;
  TrafficCount count;
  bool finished = true;
  for (auto _ : state) {
    DemoRaceChoice choice(track, kLaps);
    if (!choice.Apply() || !GameContext::gameContext) {
      state.SkipWithError("no race for the track");
      break;
    }
    if (setUp) setUp(*choice.map());
    GameContext::gameContext->gameConfig.autopilot = true;
    tx::engine().loadScene(raceSceneName(track));
    tx::engine().frame(kStep);
    GameControll* gc = raceController();
    if (!gc || gc->cars.size() != static_cast<size_t>(DemoRaceChoice::kCars)) {
      state.SkipWithError("the race scene did not set up eight cars");
      break;
    }
    opening.run([gc] { return !gc->start; }, kOpeningGiveUpSeconds);
    if (!gc->start) {
      state.SkipWithError("no green light");
      break;
    }
    if (atStart) atStart();
    race.run(
        [gc, &count] {
          count.look();
          return !gc->over;
        },
        kGiveUpSeconds);
    finished = finished && gc->over;
    GameContext::gameContext->gameConfig.autopilot = false;
  }
  report(state, race);
  report(state, opening, "opening");
  state.counters["traffic_max"] = count.traffic;
  state.counters["police_max"] = count.police;
  if (!finished) state.SetLabel("the player did not finish");
}

void BM_RaceScene(benchmark::State& state) { raceScene(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_RaceScene)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond);

constexpr int kTrafficTrack = 6;
constexpr int kTrafficMap = 23;

void BM_RaceTraffic(benchmark::State& state) {
  const bool traffic = state.range(0) != 0;
  bool known = true;
  raceScene(state, kTrafficTrack, [&](Map& map) {
    std::optional<MapData> full = GameDataGet::Instance->GetMapdata(kTrafficMap);
    known = full && full->sceneid == kTrafficTrack;
    map.busNum = traffic && known ? full->busNum : 0;
    map.copNum = traffic && known ? full->copNum : 0;
  }, [] {
    if (EasyAISpawn* spawn = EasyAISpawn::Instacne.get())
      if (Zelk_AICarController* player = spawn->playerAICarControll.get()) player->triggerPoliceSpeed = 0;
  });
  if (!known) state.SkipWithError("map 23 is not a race of track 6");
  else state.SetLabel(traffic ? "map 23's traffic and police" : "no traffic");
}
BENCHMARK(BM_RaceTraffic)->Arg(0)->Arg(1)->ArgName("traffic")->Iterations(1)->Unit(benchmark::kSecond);

bool allFinished(const TrackDemo& demo) {
  std::vector<Zelk_AICarController*> cars = demo.liveCars();
  return !cars.empty() && std::all_of(cars.begin(), cars.end(), [&](const Zelk_AICarController* c) {
    return c->lap >= demo.level.startLap + kLaps;
  });
}

void BM_TrackDemo(benchmark::State& state) {
  const int track = static_cast<int>(state.range(0));
  std::string error;
  if (!boot(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Stretch race;
  bool finished = true;
  for (auto _ : state) {
    tx::engine().loadScene(trackDemoSceneName(track));
    tx::engine().frame(kStep);
    TrackDemo* demo = TrackDemo::active();
    if (!demo || demo->cars.size() != static_cast<size_t>(TrackDemo::kCars)) {
      state.SkipWithError("the track demo did not set up eight cars");
      break;
    }
    race.run([demo] { return !allFinished(*demo); }, kGiveUpSeconds);
    finished = finished && allFinished(*demo);
  }
  report(state, race);
  if (!finished) state.SetLabel("not every car finished");
}
BENCHMARK(BM_TrackDemo)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FirstFrame(benchmark::State& state) {
  const int track = static_cast<int>(state.range(0));
  const bool warm = state.range(1) != 0;
  std::string error;
  if (!boot(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto cache = benchDir() / (warm ? "warm" : "cold");
  std::filesystem::remove_all(cache);
  tx::NavMeshCache::setFolder(cache);
  auto load = [&] {
    tx::engine().loadScene(trackDemoSceneName(track));
    tx::engine().frame(kStep);
  };
  if (warm) load();  // leaves the track's tiles in the cache
  bool fromCache = warm;
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      std::filesystem::remove_all(cache);
      state.ResumeTiming();
    }
    load();
    const tx::NavWorld* nav = tx::NavWorld::active();
    if (!TrackDemo::active() || TrackDemo::active()->cars.empty() || !nav || !nav->mesh()) {
      state.SkipWithError("the track demo did not load");
      break;
    }
    fromCache = nav->mesh()->stats().fromCache;
  }
  if (fromCache != warm) state.SkipWithError(warm ? "the warm cache was not used" : "the cold cache was not cold");
  state.SetLabel(warm ? "warm navigation cache" : "cold navigation cache");
  tx::NavMeshCache::setFolder(benchDir() / "cache");
}
BENCHMARK(BM_FirstFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 6, 1), {1, 0}})
    ->ArgNames({"track", "warm"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
