/*
 * Makes the opponents' car specs from their table and a list of looks, and registers a template
 * for each one. registerOpponentTemplates clears the stored specs and problems, reads the table,
 * lets opponentCarsFromTable join it with the catalogue by carname, logs what the join reported
 * and registers the builders. Cars are identified by name, not by position, so several table rows
 * can share one template and a row without a look costs only that car. A table that does not read
 * leaves no specs and a single problem.
 */
#include "content/cars/OpponentCatalog.h"

#include <fmt/format.h>

#include <map>

#include "content/cars/CatalogTables.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/common/Tag.h"

namespace {

std::vector<CarSpec> gOpponents;
std::vector<std::string> gOpponentProblems;

constexpr const char* kCatalogFile = "content/cars/OpponentCatalog.cpp";

}  // namespace

const std::vector<OpponentLook>& opponentCarCatalog() {
  // Name (the table's carname), body style, body and spoiler colour, size (width, height, length), rear
  // wing, mass in kg, gears, wheel radius; then the brake torque.
  // clang-format off
  static const std::vector<OpponentLook> catalog = {
    {{"AI_Hornet", CarShape::Hatch, {0.96f, 0.82f, 0.10f}, {0.10f, 0.10f, 0.10f}, {1.74f, 1.42f, 3.95f}, false, 1050, 5, 0.31f}, 1500},
    {{"AI_Beetle", CarShape::Hatch, {0.30f, 0.66f, 0.22f}, {0.92f, 0.92f, 0.90f}, {1.76f, 1.46f, 4.0f}, false, 1100, 5, 0.31f}, 1550},
    {{"AI_Viper", CarShape::Coupe, {0.10f, 0.45f, 0.20f}, {0.95f, 0.85f, 0.15f}, {1.84f, 1.30f, 4.4f}, true, 1250, 5, 0.33f}, 1750},
    {{"AI_Jackal", CarShape::Coupe, {0.62f, 0.48f, 0.30f}, {0.12f, 0.12f, 0.12f}, {1.86f, 1.30f, 4.45f}, false, 1300, 5, 0.33f}, 1850},
    {{"AI_Cobra", CarShape::Coupe, {0.15f, 0.20f, 0.55f}, {0.95f, 0.95f, 0.95f}, {1.90f, 1.24f, 4.5f}, true, 1360, 6, 0.34f}, 2100},
    {{"AI_Falcon", CarShape::Coupe, {0.80f, 0.82f, 0.85f}, {0.15f, 0.35f, 0.85f}, {1.92f, 1.22f, 4.55f}, true, 1400, 6, 0.34f}, 2250},
    {{"AI_Mamba", CarShape::Wedge, {0.05f, 0.35f, 0.12f}, {0.10f, 0.10f, 0.10f}, {1.96f, 1.18f, 4.6f}, true, 1400, 6, 0.34f}, 2500},
    {{"AI_Raptor", CarShape::Wedge, {0.85f, 0.30f, 0.05f}, {0.15f, 0.15f, 0.15f}, {1.98f, 1.16f, 4.65f}, true, 1420, 6, 0.34f}, 2700},
    {{"AI_Phantom", CarShape::Wedge, {0.25f, 0.25f, 0.28f}, {0.75f, 0.10f, 0.85f}, {2.00f, 1.14f, 4.7f}, true, 1450, 7, 0.35f}, 2900},
    {{"AI_Kraken", CarShape::Wedge, {0.05f, 0.30f, 0.45f}, {0.95f, 0.35f, 0.10f}, {2.04f, 1.12f, 4.8f}, true, 1500, 7, 0.35f}, 3200},
  };
  // clang-format on
  return catalog;
}

std::vector<CarSpec> opponentCarsFromTable(const AiCarInfoConfigSheetSerializableSet& table,
                                           const std::vector<OpponentLook>& catalog,
                                           std::vector<std::string>& problems) {
  const std::string file = std::string(AiCarInfoConfigSheetSerializableSet::AssetName) + ".json";
  std::map<std::string, const OpponentLook*> byName;
  for (const OpponentLook& o : catalog)
    if (!byName.emplace(o.look.name, &o).second)
      problems.push_back(fmt::format("{}: two opponent looks are named \"{}\"", kCatalogFile, o.look.name));

  std::vector<CarSpec> cars;
  std::map<std::string, bool> named;  // carnames seen in the table, whether or not they have a look
  const auto& rows = table.rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const AiCarInfoConfigSheet& row = rows[r];
    // For rows naming AI_Hornet, AI_Viper, AI_Hornet, the first two give a spec each and the third
    // is skipped, so its speed and acceleration play no part in the template.
    if (named.count(row.carname)) continue;  // another tune of a template already made
    // Marked before the look is searched for, so a carname without a look is reported at its first
    // row only, and the check at the end counts it as named.
    named[row.carname] = true;
    auto o = byName.find(row.carname);
    if (o == byName.end()) {
      problems.push_back(
          fmt::format("{}: row {}, column \"carname\": opponent {} races the car \"{}\", which has no look "
                      "in {} (add a line "
                      "under that name to opponentCarCatalog)",
                      file, r, r, row.carname, kCatalogFile));
      // Goes on with the next row: templates are named after the car, so a gap does not shift the
      // ones after it, and one run reports all the missing looks.
      continue;
    }
    cars.push_back(carSpec(Tag::AI, o->second->look, row.maxspeed, row.acc, o->second->brakeTorque));
  }
  // Every row has been visited by now, so named is complete and this check can run even after
  // other problems.
  for (const OpponentLook& o : catalog)
    if (!named.count(o.look.name))
      problems.push_back(
          fmt::format("{}: the opponent look \"{}\" names no row of {}", kCatalogFile, o.look.name, file));
  return cars;
}

const std::vector<CarSpec>& opponentCarSpecs() { return gOpponents; }
const std::vector<std::string>& opponentCatalogProblems() { return gOpponentProblems; }

std::string opponentTemplateName(const std::string& carName) { return "AICars/" + carName; }

void registerOpponentTemplates() {
  // Called here as well as in registerCarTemplates, so neither registration needs the other to
  // have put the dust template in place.
  registerWheelDustTemplate();
  gOpponents.clear();
  gOpponentProblems.clear();
  auto table = readCatalogTable<AiCarInfoConfigSheetSerializableSet>(tx::ResourceStore::get());
  if (!table) {
    // The game tables' own load reports why; the opponents cannot be made without the table.
    gOpponentProblems.push_back(std::string("the opponent cars need ") +
                                AiCarInfoConfigSheetSerializableSet::AssetName +
                                ".json, which does not read");
    return;
  }
  gOpponents = opponentCarsFromTable(*table, opponentCarCatalog(), gOpponentProblems);
  for (const std::string& p : gOpponentProblems) tx::Log::error(p);
  for (const CarSpec& spec : gOpponents) {
    std::string asset = opponentTemplateName(spec.name);
    // Copies of spec and asset go into the builder, which therefore does not depend on gOpponents
    // keeping its contents.
    tx::registerTemplate(asset,
                         [spec, asset](tx::SceneObject& root) { buildCarTemplate(root, spec, asset); });
  }
}
