#pragma once
#include <string>
#include <vector>

#include "content/cars/CarBuilder.h"
#include "game/data/ConfigSheets.h"

// The player cars. The car table says which cars there are (by car id), their names and their factory
// performance; the catalogue adds each one's look, by name. A car of the table without a catalogue
// line is a problem naming its row (carCatalogProblems), never a car silently left out.

// The catalogue lines as written: one look per player car, by name.
const std::vector<CarLook>& playerCarCatalog();

// Joins the car table with `catalog`: one spec per car id, in id order, with the look of the catalogue
// line of the car's name and the performance of the car's first row (step 0). Stops at the first car it
// cannot build (later ids would shift); `problems` gets one line per fault, naming the table's file and
// row or the catalogue line.
std::vector<CarSpec> playerCarsFromTable(const CarInfoConfigSheetSerializableSet& table,
                                         const std::vector<CarLook>& catalog,
                                         std::vector<std::string>& problems);

// The player cars of the last registerCarTemplates, by car id, and their looks in the same order.
const std::vector<CarSpec>& playerCarSpecs();
const std::vector<CarLook>& playerCarLooks();

// Template asset name of a player car ("Cars/Sparrow").
std::string playerCarTemplateName(const CarLook& look);
std::string playerCarTemplateName(const std::string& carName);

// Reads the car table of the resource store and registers one template per car (and the wheel dust they
// share). Problems are logged as errors and kept for carCatalogProblems.
void registerCarTemplates();

// What the last registration of the player and the opponent templates found wrong, one line each:
// the game must not start with any (a car the tables name would be missing).
std::vector<std::string> carCatalogProblems();
