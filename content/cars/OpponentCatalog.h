#pragma once
#include <string>
#include <vector>

#include "content/cars/CarBuilder.h"

// One opponent template per carname of the opponent table. Performance is the first table row that
// names the template; SetAiInfo writes each opponent's own row when the race spawns it.
const std::vector<CarSpec>& opponentCarSpecs();

// Template asset name of an opponent car ("AICars/AI_Hornet"); the root object is named after the car.
std::string opponentTemplateName(const std::string& carName);

// Registers the opponent templates.
void registerOpponentTemplates();
