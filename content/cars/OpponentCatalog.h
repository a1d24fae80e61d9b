#pragma once
#include <string>
#include <vector>

#include "content/cars/CarBuilder.h"
#include "game/data/ConfigSheets.h"

// The opponent cars. Each carname of the opponent table is one template ("AICars/<carname>"); its look
// comes from the catalogue line of that name, its performance from the first table row that names it
// (SetAiInfo writes each opponent's own row when the race spawns it).

// An opponent's catalogue line: its look, and its brake torque (the opponent table has no brake column).
struct OpponentLook {
  CarLook look;
  float brakeTorque = 2000.0f;
};

// The catalogue lines as written, by name.
const std::vector<OpponentLook>& opponentCarCatalog();

// Joins the opponent table with `catalog`: one spec per carname, in the order the table first names them.
// `problems` gets one line per fault: a row whose carname has no look (naming the table's file and row),
// a look no row names.
std::vector<CarSpec> opponentCarsFromTable(const AiCarInfoConfigSheetSerializableSet& table,
                                           const std::vector<OpponentLook>& catalog,
                                           std::vector<std::string>& problems);

// The opponent cars of the last registerOpponentTemplates.
const std::vector<CarSpec>& opponentCarSpecs();

// Template asset name of an opponent car ("AICars/AI_Hornet"); the root object is named after the car.
std::string opponentTemplateName(const std::string& carName);

// Reads the opponent table of the resource store and registers one template per carname. Problems are
// logged as errors and kept for opponentCatalogProblems.
void registerOpponentTemplates();
const std::vector<std::string>& opponentCatalogProblems();
