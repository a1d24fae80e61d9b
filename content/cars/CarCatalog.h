#pragma once
#include <string>
#include <vector>

#include "content/cars/CarBuilder.h"
#include "engine/math/Vec.h"

// The look of each player car, by car id: its template name (the car's name in the game) and paint.
struct CarLook {
  std::string name;
  tx::Color body;
  tx::Color spoiler;
  tx::Vec3 size;  // body length along z, width x, height y, metres
};

// The ten player cars by car id: look and tuning (performance at the car table's step 0).
const std::vector<CarSpec>& playerCarSpecs();
const std::vector<CarLook>& playerCarLooks();

// Template asset name of a player car ("Cars/Sparrow").
std::string playerCarTemplateName(const CarLook& look);
std::string playerCarTemplateName(const std::string& carName);

// Registers one template per player car (and the wheel dust they share).
void registerCarTemplates();
