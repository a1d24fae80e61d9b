// A whole three-lap race of eight AI-driven cars on each track, simulated headless at the fixed physics
// step, as fast as the machine allows. The counter "realtime_ratio" is simulated seconds per second of
// wall time (above 1: faster than the race would take live).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/Boot.h"
#include "content/scenes/TrackDemo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/vehicles/Zelk_AICarController.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kLaps = 3;
constexpr float kGiveUpSeconds = 900.0f;

bool raceOver(const TrackDemo& demo) {
  std::vector<Zelk_AICarController*> cars = demo.liveCars();
  return !cars.empty() && std::all_of(cars.begin(), cars.end(), [&](const Zelk_AICarController* c) {
    return c->lap >= demo.level.startLap + kLaps;
  });
}

// Boots the game once for every benchmark of the process, as `tarvix --headless` does.
bool boot(std::string& error) {
  static bool booted = false;
  static std::string bootError;
  if (!booted) {
    booted = true;
    auto dir = std::filesystem::temp_directory_path() / "tarvix-bench-race";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    tx::Log::addSink([](const tx::LogEntry&) {});
    Options options;
    options.headless = true;
    options.prefsPath = (dir / "prefs.db").string();
    options.seed = 20240601;
    if (bootGame(options, bootError) != 0 && bootError.empty()) bootError = "the game did not boot";
  }
  error = bootError;
  return error.empty();
}

void BM_ThreeLapRace(benchmark::State& state) {
  const int track = static_cast<int>(state.range(0));
  std::string error;
  if (!boot(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double simulated = 0, wall = 0;
  bool finished = true;
  for (auto _ : state) {
    tx::engine().loadScene(trackDemoSceneName(track));
    tx::engine().frame(kStep);
    TrackDemo* demo = TrackDemo::active();
    if (!demo || demo->cars.empty()) {
      state.SkipWithError("the track demo has no cars");
      break;
    }
    auto t0 = std::chrono::steady_clock::now();
    float t = 0;
    while (!raceOver(*demo) && t < kGiveUpSeconds) {
      tx::engine().frame(kStep);
      t += kStep;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    simulated += t;
    finished = finished && raceOver(*demo);
  }
  state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
  state.counters["realtime_ratio"] = wall > 0 ? simulated / wall : 0;
  if (!finished) state.SetLabel("not every car finished");
}
BENCHMARK(BM_ThreeLapRace)->DenseRange(1, 6)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
