// Building a race layout happens while the race scene loads: these set the budget for it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/common/GameLayers.h"
#include "content/tracks/TrackScene.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Layers.h"

namespace {

TrackAsset loadOrDie(int scene) {
  std::string error;
  auto a = loadTrackAsset(trackAssetName(scene), error);
  if (!a) throw std::runtime_error(error);
  return *a;
}

// Centre line, meshes, waypoints, zones and scenery of one layout, from the parsed asset.
void BM_LayoutData(benchmark::State& state) {
  TrackAsset asset = loadOrDie(static_cast<int>(state.range(0)));
  std::string error;
  for (auto _ : state) {
    auto d = buildTrackLayoutData(asset, 0, error);
    benchmark::DoNotOptimize(d);
  }
  state.SetLabel(asset.layouts[0].name);
}
BENCHMARK(BM_LayoutData)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

// The scene objects, colliders and renderers of one layout (the data prepared beforehand).
void BM_SceneAssembly(benchmark::State& state) {
  TrackAsset asset = loadOrDie(static_cast<int>(state.range(0)));
  std::string error;
  auto data = buildTrackLayoutData(asset, 0, error);
  for (auto _ : state) {
    state.PauseTiming();
    tx::Engine::reset();
    tx::Layers::reset();
    game_layers::registerAll();
    tx::Scene scene("bench", 0);
    state.ResumeTiming();
    TrackLayoutObjects o = buildTrackLayout(scene, *data, nullptr, {.navMesh = false});
    benchmark::DoNotOptimize(o);
  }
  state.SetLabel(asset.layouts[0].name);
}
BENCHMARK(BM_SceneAssembly)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

// The navigation mesh from the road surface.
void BM_NavMesh(benchmark::State& state) {
  TrackAsset asset = loadOrDie(static_cast<int>(state.range(0)));
  std::string error;
  auto data = buildTrackLayoutData(asset, 0, error);
  for (auto _ : state) {
    auto mesh = tx::NavMesh::build(data->road.vertices, data->road.indices);
    benchmark::DoNotOptimize(mesh);
  }
  state.SetLabel(asset.layouts[0].name);
}
BENCHMARK(BM_NavMesh)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

// The same mesh read back from the navigation cache (a file in a temporary folder).
void BM_NavMeshFromCache(benchmark::State& state) {
  TrackAsset asset = loadOrDie(static_cast<int>(state.range(0)));
  std::string error;
  auto data = buildTrackLayoutData(asset, 0, error);
  const auto dir = std::filesystem::temp_directory_path() / "tarvix-bench-navcache";
  std::filesystem::remove_all(dir);
  tx::NavMeshCache::setFolder(dir);
  tx::NavMeshCache::build("bench", data->road.vertices, data->road.indices);
  for (auto _ : state) {
    auto mesh = tx::NavMeshCache::build("bench", data->road.vertices, data->road.indices);
    if (!mesh || !mesh->stats().fromCache) {
      state.SkipWithError("the mesh was not read from the cache");
      break;
    }
    benchmark::DoNotOptimize(mesh);
  }
  tx::NavMeshCache::setFolder({});
  std::filesystem::remove_all(dir);
  state.SetLabel(asset.layouts[0].name);
}
BENCHMARK(BM_NavMeshFromCache)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
