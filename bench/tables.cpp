// Loading the five game tables, as the start-up does, and the hottest queries of the garage.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "game/data/GameDataGet.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Tables of the shipped size, for machines without the real content.
fs::path writeStandInTables() {
  // The process id in the name keeps two runs at the same time from overwriting or deleting each
  // other's tables.
  fs::path root = fs::temp_directory_path() / ("tarvix-bench-tables-" + std::to_string(::getpid()));
  fs::create_directories(root / "data");
  // The stream is a temporary that ends with the statement, so each file is flushed and closed
  // before the folder is handed to a store.
  auto write = [&](const char* name, const json& j) { std::ofstream(root / "data" / (std::string(name) + ".json")) << j.dump(1); };
  // Indexed by c * 6 / 10 for cars and a / 2 for opponents, so the loop bounds must keep both
  // within 0 to 5. Multiplying first matters: car 3 gives 18 / 10 = 1, "B", and car 9 gives 5,
  // "SSS".
  const char* rates[] = {"C", "B", "A", "S", "SS", "SSS"};

  write("PlayerConfigSheetSerializableSet",
        {{"PlayerConfigs", {{{"defaultcoins", 3000}, {"defaultdiamond", 10}, {"defaultnos", 3},
                              {"defaultcoinsByAds", 500}, {"defaultnosByAds", 1}}}}});
  json cars = json::array();
  // Eighty rows, one per car and level, with objid = carid * 100 + level: car 3 at level 2 is row
  // 302, and its carMaxSpeed ends in 160 + 45 + 10 = 215.
  for (int c = 0; c < 10; ++c)
    for (int s = 0; s < 8; ++s)
      cars.push_back({{"objid", c * 100 + s}, {"carid", c}, {"level", s}, {"carname", "Car" + std::to_string(c)},
                      {"carname2", ""}, {"rate", rates[c * 6 / 10]}, {"price", {0, 5000 * c}},
                      {"carMaxSpeed", {0, 400 * s, 160 + 15 * c + 5 * s}}, {"carAcc", {0, 350 * s, 250 + 60 * c + 10 * s}},
                      {"carBrake", {0, 300 * s, 1500 + 200 * c + 40 * s}}, {"carNos", {0.0, 250.0 * s, 2.0 + 0.3 * c + 0.1 * s}}});
  write("CarInfoConfigSheetSerializableSet", {{"CarInfoConfigs", cars}});
  json goods = json::array();
  for (int g = 0; g < 20; ++g)
    goods.push_back({{"id", g}, {"good_type", g % 3 == 0 ? 2 : 1}, {"page", g % 4}, {"itemName", "com.pelvorn.tarvix.item" + std::to_string(g)},
                     {"money", "$1.99"}, {"discount", ""}, {"cost", ""}, {"picid", g}, {"price", 30}, {"coinsnum", 5000},
                     {"diamondnum", 0}, {"carids", json::array()}, {"nosnum", 0}, {"removeads", false}, {"rebuy", true},
                     {"des", 4000 + g}, {"temp", ""}});
  write("GoodsInfoConfigSheetSerializableSet", {{"GoodsInfoConfigs", goods}});
  json maps = json::array();
  // Six maps to an episode, the last one an exam: m = 11 falls in episode 1, is an exam and gets
  // mode 3. The advice_car values run from 0 to 7, within the ten cars above.
  for (int m = 0; m < 24; ++m) {
    bool exam = m % 6 == 5;
    maps.push_back({{"episodeid", m / 6}, {"episode_name", 100 + m / 6}, {"isexam", exam},
                    {"exam_cost", exam ? json{1, 20} : json::array()}, {"level_name", 1000 + m}, {"scene_name", "Harbor Loop"},
                    {"exam_des", exam ? json{3000, 3001, 3002} : json::array()}, {"desc", 2000 + m}, {"mode", exam ? 3 : m % 3},
                    {"passtimer", 120.0}, {"sceneid", 1 + m % 6}, {"levelindex", m % 2}, {"busNum", 0}, {"copNum", 0},
                    {"limitCar", ""}, {"lap", 1 + m % 3}, {"first_price", 300 + 50 * m}, {"price", {100, 200, 300}},
                    {"record", 100}, {"advice_car", m / 3}, {"level_unlock_price", {0, 500}}, {"aiInfoId", {0, 1, 2, 3, 4}}});
  }
  write("MapInfoConfigSheetSerializableSet", {{"MapInfoConfigs", maps}});
  json ai = json::array();
  for (int a = 0; a < 12; ++a)
    ai.push_back({{"id", a}, {"carname", "AI_" + std::to_string(a)}, {"rate", rates[a / 2]}, {"maxspeed", 170.0 + 12 * a},
                  {"acc", 260.0 + 50 * a}});
  write("AiCarInfoConfigSheetSerializableSet", {{"AiCarInfoConfigs", ai}});
  return root;
}

// Removes the written folder when the program ends. An empty root means the real tables are in
// use, and then nothing may be deleted.
struct StandIn {
  fs::path root;
  ~StandIn() {
    if (!root.empty()) fs::remove_all(root);
  }
};

// The folder is chosen once, on the first call, so both benchmarks read the same tables. The
// presence of the car table alone decides for the real content.
const fs::path& tableRoot() {
  static StandIn standIn;
  static const fs::path root = [] {
    fs::path real = TARVIX_ASSETS_DIR;
    if (fs::exists(real / "data" / "CarInfoConfigSheetSerializableSet.json")) return real;
    standIn.root = writeStandInTables();
    return standIn.root;
  }();
  return root;
}

void BM_LoadGameTables(benchmark::State& state) {
  tx::ResourceStore store;
  store.setRoot(tableRoot());
  for (auto _ : state) {
    GameDataGet tables(store);  // every table read and checked afresh
    // A failed load would time the error path instead. SkipWithError does not leave the loop by
    // itself, hence the break.
    if (!tables.LoadError().empty()) {
      state.SkipWithError(tables.LoadError().c_str());
      break;
    }
    benchmark::DoNotOptimize(tables.carInfoSet);
  }
}
BENCHMARK(BM_LoadGameTables)->Unit(benchmark::kMicrosecond);

// Loading stays outside the timed loop, so an iteration measures lookups only: two levels by four
// properties, eight calls.
void BM_GarageQueries(benchmark::State& state) {
  tx::ResourceStore store;
  store.setRoot(tableRoot());
  GameDataGet tables(store);
  for (auto _ : state) {
    // One garage refresh: current and next step of the four properties of a car.
    for (int level : {2, 3}) {
      benchmark::DoNotOptimize(tables.GetCarInfoSpeed(3, level));
      benchmark::DoNotOptimize(tables.GetCarInfoAcc(3, level));
      benchmark::DoNotOptimize(tables.GetCarInfoBrake(3, level));
      benchmark::DoNotOptimize(tables.GetCarInfoNos(3, level));
    }
  }
}
BENCHMARK(BM_GarageQueries);

}  // namespace

BENCHMARK_MAIN();
