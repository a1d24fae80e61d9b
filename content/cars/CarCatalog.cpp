/*
 * Turns the car table and a hand-written list of looks into the player's car specs and registers
 * one object template per spec. registerCarTemplates drives it: it empties the three lists, reads
 * the table, joins it with the catalogue by name in playerCarsFromTable, then fills the looks list
 * and registers the builders. The position of a spec in the list is its car id, and the looks
 * follow the same order. The getters for specs and looks hand out references to these lists, so
 * their contents change with the next registration, and before the first one they are empty.
 */
#include "content/cars/CarCatalog.h"

#include <fmt/format.h>

#include <map>

#include "content/cars/CatalogTables.h"
#include "content/cars/OpponentCatalog.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/common/Tag.h"

namespace {

std::vector<CarSpec> gPlayerCars;
std::vector<CarLook> gPlayerLooks;
std::vector<std::string> gPlayerProblems;

constexpr const char* kCatalogFile = "content/cars/CarCatalog.cpp";

}  // namespace

const std::vector<CarLook>& playerCarCatalog() {
  // Name, body style, body and spoiler colour, size (width, height, length), rear wing, mass in kg,
  // gears, wheel radius. Pick mass 1000..1500 kg, 5..7 gears and wheels of 0.31..0.35 m.
  // clang-format off
  static const std::vector<CarLook> catalog = {
    {"Sparrow", CarShape::Hatch, {0.93f, 0.78f, 0.18f}, {0.15f, 0.15f, 0.16f}, {1.75f, 1.40f, 4.0f}, false, 1050, 5, 0.31f},
    {"Kestrel", CarShape::Hatch, {0.20f, 0.52f, 0.86f}, {0.92f, 0.92f, 0.94f}, {1.78f, 1.38f, 4.2f}, false, 1120, 5, 0.32f},
    {"Marauder", CarShape::Coupe, {0.72f, 0.10f, 0.12f}, {0.10f, 0.10f, 0.10f}, {1.86f, 1.32f, 4.5f}, false, 1320, 5, 0.33f},
    {"Talon", CarShape::Coupe, {0.16f, 0.62f, 0.34f}, {0.08f, 0.08f, 0.09f}, {1.84f, 1.28f, 4.4f}, true, 1280, 6, 0.33f},
    {"Sabre", CarShape::Coupe, {0.86f, 0.86f, 0.88f}, {0.80f, 0.12f, 0.10f}, {1.90f, 1.24f, 4.5f}, true, 1380, 6, 0.34f},
    {"Halcyon", CarShape::Coupe, {0.10f, 0.72f, 0.78f}, {0.95f, 0.95f, 0.95f}, {1.92f, 1.22f, 4.6f}, false, 1520, 6, 0.34f},
    {"Vortex", CarShape::Wedge, {0.46f, 0.18f, 0.72f}, {0.95f, 0.74f, 0.10f}, {1.96f, 1.18f, 4.6f}, true, 1400, 6, 0.34f},
    {"Meridian", CarShape::Wedge, {0.95f, 0.45f, 0.08f}, {0.10f, 0.10f, 0.12f}, {1.98f, 1.16f, 4.7f}, false, 1380, 6, 0.34f},
    {"Tempest", CarShape::Wedge, {0.12f, 0.14f, 0.20f}, {0.20f, 0.85f, 0.95f}, {2.00f, 1.14f, 4.7f}, true, 1450, 7, 0.35f},
    {"Zenith", CarShape::Wedge, {0.96f, 0.96f, 0.97f}, {0.85f, 0.65f, 0.12f}, {2.02f, 1.12f, 4.8f}, true, 1500, 7, 0.35f},
  };
  // clang-format on
  return catalog;
}

// Walks the rows once, using the number of cars built so far as the id due next. With ids 0, 0, 0,
// 1, 1 the first row builds car 0, the next two equal next - 1 and are skipped, and the fourth
// builds car 1. An id that jumps ahead or returns to an earlier car ends the walk, and the cars
// built up to then are still returned.
std::vector<CarSpec> playerCarsFromTable(const CarInfoConfigSheetSerializableSet& table,
                                         const std::vector<CarLook>& catalog,
                                         std::vector<std::string>& problems) {
  const std::string file = std::string(CarInfoConfigSheetSerializableSet::AssetName) + ".json";
  std::map<std::string, const CarLook*> byName;
  // emplace keeps the first look of a name, so a duplicate is reported but does not replace it.
  // The map points into catalog and is used only during this call.
  for (const CarLook& look : catalog)
    if (!byName.emplace(look.name, &look).second)
      problems.push_back(fmt::format("{}: two player car looks are named \"{}\"", kCatalogFile, look.name));

  std::vector<CarSpec> cars;
  std::map<std::string, bool> used;
  const auto& rows = table.rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const CarInfoConfigSheet& row = rows[r];
    const int next = static_cast<int>(cars.size());
    if (next > 0 && row.carid == next - 1) continue;  // a later step of the car just built
    if (row.carid != next) {
      problems.push_back(fmt::format(
          "{}: row {}, column \"carid\": car {} where car {} was due (cars go 0, 1, 2, ... with their rows "
          "together)",
          file, r, row.carid, next));
      break;
    }
    auto look = byName.find(row.carname);
    if (look == byName.end()) {
      problems.push_back(fmt::format(
          "{}: row {}, column \"carname\": car {} \"{}\" has no look in {} (add a line under that name to "
          "playerCarCatalog; docs/content.md, How to add a car)",
          file, r, row.carid, row.carname, kCatalogFile));
      break;
    }
    used[row.carname] = true;
    cars.push_back(carSpec(Tag::Player, *look->second, static_cast<float>(row.carMaxSpeed[2]),
                           static_cast<float>(row.carAcc[2]), static_cast<float>(row.carBrake[2])));
  }
  // After an early stop the looks of the cars not reached would all seem unused, so this check
  // runs only while problems is still empty.
  if (problems.empty())
    for (const CarLook& look : catalog)
      if (!used.count(look.name))
        problems.push_back(
            fmt::format("{}: the player car look \"{}\" names no car of {}", kCatalogFile, look.name, file));
  return cars;
}

const std::vector<CarSpec>& playerCarSpecs() { return gPlayerCars; }
const std::vector<CarLook>& playerCarLooks() { return gPlayerLooks; }

std::string playerCarTemplateName(const std::string& carName) { return "Cars/" + carName; }
std::string playerCarTemplateName(const CarLook& look) { return playerCarTemplateName(look.name); }

void registerCarTemplates() {
  registerWheelDustTemplate();
  gPlayerCars.clear();
  gPlayerLooks.clear();
  gPlayerProblems.clear();
  auto table = readCatalogTable<CarInfoConfigSheetSerializableSet>(tx::ResourceStore::get());
  if (!table) {
    // The game tables' own load reports why; the cars cannot be made without the table.
    gPlayerProblems.push_back(std::string("the player cars need ") +
                              CarInfoConfigSheetSerializableSet::AssetName + ".json, which does not read");
    return;
  }
  gPlayerCars = playerCarsFromTable(*table, playerCarCatalog(), gPlayerProblems);
  for (const std::string& p : gPlayerProblems) tx::Log::error(p);
  for (const CarSpec& spec : gPlayerCars) {
    // Stops at the first match, the same look the join picks when a name occurs twice.
    for (const CarLook& look : playerCarCatalog())
      if (look.name == spec.name) {
        gPlayerLooks.push_back(look);
        break;
      }
    std::string asset = playerCarTemplateName(spec.name);
    // The builder holds its own copies of spec and asset, as it can run after gPlayerCars has been
    // cleared or refilled.
    tx::registerTemplate(asset,
                         [spec, asset](tx::SceneObject& root) { buildCarTemplate(root, spec, asset); });
  }
}

// Returns a joined copy, player problems first. It is also empty when neither registration has run
// yet, so call it after both.
std::vector<std::string> carCatalogProblems() {
  std::vector<std::string> all = gPlayerProblems;
  const std::vector<std::string>& opponents = opponentCatalogProblems();
  all.insert(all.end(), opponents.begin(), opponents.end());
  return all;
}
