#pragma once
#include <string>
#include <vector>

#include "engine/math/Vec.h"

// The look of each player car, by car id: its template name (the car's name in the game) and paint.
struct CarLook {
  std::string name;
  tx::Color body;
  tx::Color spoiler;
  tx::Vec3 size;  // body length along z, width x, height y, metres
};

const std::vector<CarLook>& playerCarLooks();

// Template asset name of a player car ("Cars/Sparrow").
std::string playerCarTemplateName(const CarLook& look);

// Registers one template per player car; each root carries a PlayShare with its shared materials.
void registerCarTemplates();
