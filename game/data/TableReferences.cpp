/*
 * Checks that ids in the map and goods tables lead to something that exists. Each check walks the
 * rows in order and returns at the first broken reference, with file, row and column, or an empty
 * string at the end. Car ids are gathered into a set first, because cars are matched by their
 * carid, while opponents are matched by row position.
 */
#include "game/data/TableReferences.h"

#include <fmt/format.h>

#include <set>

namespace {

template <class Set>
std::string fileOf() {
  // Takes the name from the table type, so a message names the same asset as the type does.
  return std::string(Set::AssetName) + ".json";
}

std::set<int> carIds(const CarInfoConfigSheetSerializableSet& cars) {
  std::set<int> ids;
  for (const auto& row : cars.CarInfoConfigs) ids.insert(row.carid);
  return ids;
}

}  // namespace

std::string CheckMapReferences(const MapInfoConfigSheetSerializableSet& maps, const TableTargets& targets) {
  using tx::table_detail::located;
  const std::string file = fileOf<MapInfoConfigSheetSerializableSet>();
  const std::set<int> cars = targets.cars ? carIds(*targets.cars) : std::set<int>{};
  // A missing opponent table counts as zero rows and a missing car table as an empty set, so
  // references into them are reported; only a missing raceScenes switches its check off.
  const size_t opponents = targets.opponents ? targets.opponents->AiCarInfoConfigs.size() : 0;
  for (size_t r = 0; r < maps.MapInfoConfigs.size(); ++r) {
    const auto& row = maps.MapInfoConfigs[r];
    // The cast turns a negative id into a huge number, so one comparison covers both ends: with 19
    // rows, 0 to 18 pass, while 19 and -1 are reported.
    for (int id : row.aiInfoId)
      if (static_cast<size_t>(id) >= opponents)
        return located(
            file, r, "aiInfoId",
            fmt::format("opponent {} is not a row of the opponent table ({} rows)", id, opponents));
    // Every rival on the grid gets a name of its own.
    if (row.aiInfoId.size() > targets.driverNames)
      return located(file, r, "aiInfoId",
                     fmt::format("{} opponents, but the driver-name table has {} names", row.aiInfoId.size(),
                                 targets.driverNames));
    if (!cars.count(row.advice_car))
      return located(file, r, "advice_car", fmt::format("car {} is not in the car table", row.advice_car));
    if (targets.raceScenes) {
      const auto& scenes = targets.raceScenes->layoutCounts;
      auto scene = scenes.find(row.sceneid);
      if (scene == scenes.end())
        return located(file, r, "sceneid",
                       fmt::format("race scene {} is not there (its track asset is tracks/track{})",
                                   row.sceneid, row.sceneid));
      // Layouts count from 0: with 3 layouts, levelindex 2 passes and 3 is reported.
      if (row.levelindex >= scene->second)
        return located(file, r, "levelindex",
                       fmt::format("race scene {} has {} layout{} (0 to {})", row.sceneid, scene->second,
                                   scene->second == 1 ? "" : "s", scene->second - 1));
    }
  }
  return {};
}

std::string CheckGoodsReferences(const GoodsInfoConfigSheetSerializableSet& goods,
                                 const TableTargets& targets) {
  const std::string file = fileOf<GoodsInfoConfigSheetSerializableSet>();
  const std::set<int> cars = targets.cars ? carIds(*targets.cars) : std::set<int>{};
  for (size_t r = 0; r < goods.GoodsInfoConfigs.size(); ++r) {
    // For {-1, 5} the loop starts at 1 and still checks car 5; for {0, -1} it starts at 0 and
    // looks up the -1 like a car id. An empty list has nothing to check.
    const auto& ids = goods.GoodsInfoConfigs[r].carids;
    // A leading -1 means every car; past it every entry names one car.
    for (size_t i = ids.empty() || ids[0] != -1 ? 0 : 1; i < ids.size(); ++i)
      if (!cars.count(ids[i]))
        return tx::table_detail::located(
            file, r, "carids", fmt::format("element {}: car {} is not in the car table", i, ids[i]));
  }
  return {};
}
