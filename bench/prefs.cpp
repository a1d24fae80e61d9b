// Preference store speed: gets come from memory (target <= 200 ns), every set is a write-through
// transaction on a real file (target <= 100 us median).
//
// The file lives in $TARVIX_BENCH_DIR when set (to measure a particular disk), else the temp folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/data/SaveStore.h"

namespace {
namespace fs = std::filesystem;

// A store shaped like a played-through save: a few hundred keys of every kind.
struct Fixture {
  fs::path dir;
  std::unique_ptr<tx::PrefStore> store;
  std::vector<std::string> intKeys, floatKeys, stringKeys;

  Fixture() {
    const char* base = std::getenv("TARVIX_BENCH_DIR");
    fs::path root = base && base[0] ? fs::path(base) : fs::temp_directory_path();
    dir = root / ("tarvix-bench-prefs-" + std::to_string(getpid()));
    fs::remove_all(dir);
    store = std::make_unique<tx::PrefStore>((dir / "prefs.db").string());
    for (int i = 1; i <= 100; ++i) {
      intKeys.push_back("STR_STAR" + std::to_string(i));
      floatKeys.push_back("STR_BESTTIME" + std::to_string(i));
      stringKeys.push_back("STR_MAPLOCKED" + std::to_string(i));
      store->setInt(intKeys.back(), i % 4);
      store->setFloat(floatKeys.back(), 60.0f + static_cast<float>(i) * 0.37f);
      store->setString(stringKeys.back(), i % 3 ? "true" : "false");
    }
  }
  ~Fixture() {
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_PrefGetInt(benchmark::State& state) {
  Fixture f;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.store->getInt(f.intKeys[i], -1));
    if (++i == f.intKeys.size()) i = 0;
  }
}
BENCHMARK(BM_PrefGetInt);

void BM_PrefGetString(benchmark::State& state) {
  Fixture f;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.store->getString(f.stringKeys[i], "true"));
    if (++i == f.stringKeys.size()) i = 0;
  }
}
BENCHMARK(BM_PrefGetString);

// The path most game code takes: a bool through the typed front, on the process-wide store.
void BM_SaveStoreGetBool(benchmark::State& state) {
  Fixture f;
  tx::PrefStore::open((f.dir / "global.db").string());
  for (const auto& k : f.stringKeys) SaveStore::SetBool(k, true);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SaveStore::GetBool(f.stringKeys[i], true));
    if (++i == f.stringKeys.size()) i = 0;
  }
  tx::PrefStore::close();
}
BENCHMARK(BM_SaveStoreGetBool);

void BM_PrefSetIntWriteThrough(benchmark::State& state) {
  Fixture f;
  size_t i = 0;
  int32_t v = 0;
  for (auto _ : state) {
    if (!f.store->setInt(f.intKeys[i], ++v)) state.SkipWithError("write failed");
    if (++i == f.intKeys.size()) i = 0;
  }
}
BENCHMARK(BM_PrefSetIntWriteThrough)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PrefSetStringWriteThrough(benchmark::State& state) {
  Fixture f;
  size_t i = 0;
  bool on = false;
  for (auto _ : state) {
    if (!f.store->setString(f.stringKeys[i], (on = !on) ? "true" : "false"))
      state.SkipWithError("write failed");
    if (++i == f.stringKeys.size()) i = 0;
  }
}
BENCHMARK(BM_PrefSetStringWriteThrough)->Repetitions(9)->ReportAggregatesOnly(true);

// save(): checkpoint and sync, as after a car's lock changes.
void BM_PrefSetThenSave(benchmark::State& state) {
  Fixture f;
  int32_t v = 0;
  for (auto _ : state) {
    f.store->setInt("C.active1", ++v);
    if (!f.store->save()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_PrefSetThenSave);

}  // namespace

BENCHMARK_MAIN();
