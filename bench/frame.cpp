// One headless frame of the menu scene, with the whole game booted as `tarvix --headless` boots it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

// Boots the game once, then times successive 1/60 s frames of that one running engine, so state
// carries over between iterations.
static void BM_MenuSceneFrame(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "tarvix-bench-frame";
  // The folder name is fixed, so preferences left by an earlier run would otherwise carry into
  // this one.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  int quiet = tx::Log::addSink([](const tx::LogEntry&) {});
  Options options;
  options.headless = true;
  options.prefsPath = (dir / "prefs.db").string();
  std::string error;
  if (bootGame(options, error) != 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Ten untimed frames keep first-frame work, such as building the root, out of the measurement.
  for (int i = 0; i < 10; ++i) tx::engine().frame(1.0f / 60);
  for (auto _ : state) tx::engine().frame(1.0f / 60);
  shutdownGame();
  tx::Log::removeSink(quiet);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MenuSceneFrame);

BENCHMARK_MAIN();
