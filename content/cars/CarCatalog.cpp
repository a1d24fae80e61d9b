#include "content/cars/CarCatalog.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "game/common/Tag.h"

const std::vector<CarSpec>& playerCarSpecs() {
  // Ids match the car table; performance is the table's step 0 (the race sets the upgraded values).
  // Size is width, height, length.
  static const std::vector<CarSpec> specs = {
      carSpec(Tag::Player, "Sparrow", CarShape::Hatch, {0.93f, 0.78f, 0.18f}, {0.15f, 0.15f, 0.16f},
                {1.75f, 1.40f, 4.0f}, false, 1050, 165, 260, 1500, 5, 0.31f),
      carSpec(Tag::Player, "Kestrel", CarShape::Hatch, {0.20f, 0.52f, 0.86f}, {0.92f, 0.92f, 0.94f},
                {1.78f, 1.38f, 4.2f}, false, 1120, 175, 290, 1600, 5, 0.32f),
      carSpec(Tag::Player, "Marauder", CarShape::Coupe, {0.72f, 0.10f, 0.12f}, {0.10f, 0.10f, 0.10f},
                {1.86f, 1.32f, 4.5f}, false, 1320, 190, 340, 1800, 5, 0.33f),
      carSpec(Tag::Player, "Talon", CarShape::Coupe, {0.16f, 0.62f, 0.34f}, {0.08f, 0.08f, 0.09f}, {1.84f, 1.28f, 4.4f},
                true, 1280, 200, 370, 1900, 6, 0.33f),
      carSpec(Tag::Player, "Sabre", CarShape::Coupe, {0.86f, 0.86f, 0.88f}, {0.80f, 0.12f, 0.10f}, {1.90f, 1.24f, 4.5f},
                true, 1380, 212, 420, 2100, 6, 0.34f),
      carSpec(Tag::Player, "Halcyon", CarShape::Coupe, {0.10f, 0.72f, 0.78f}, {0.95f, 0.95f, 0.95f},
                {1.92f, 1.22f, 4.6f}, false, 1520, 222, 450, 2200, 6, 0.34f),
      carSpec(Tag::Player, "Vortex", CarShape::Wedge, {0.46f, 0.18f, 0.72f}, {0.95f, 0.74f, 0.10f}, {1.96f, 1.18f, 4.6f},
                true, 1400, 240, 540, 2500, 6, 0.34f),
      carSpec(Tag::Player, "Meridian", CarShape::Wedge, {0.95f, 0.45f, 0.08f}, {0.10f, 0.10f, 0.12f},
                {1.98f, 1.16f, 4.7f}, false, 1380, 236, 520, 2450, 6, 0.34f),
      carSpec(Tag::Player, "Tempest", CarShape::Wedge, {0.12f, 0.14f, 0.20f}, {0.20f, 0.85f, 0.95f},
                {2.00f, 1.14f, 4.7f}, true, 1450, 256, 620, 2800, 7, 0.35f),
      carSpec(Tag::Player, "Zenith", CarShape::Wedge, {0.96f, 0.96f, 0.97f}, {0.85f, 0.65f, 0.12f}, {2.02f, 1.12f, 4.8f},
                true, 1500, 272, 700, 3100, 7, 0.35f),
  };
  return specs;
}

const std::vector<CarLook>& playerCarLooks() {
  static const std::vector<CarLook> looks = [] {
    std::vector<CarLook> out;
    for (const CarSpec& s : playerCarSpecs())
      out.push_back({s.name, s.body, s.spoiler, {s.size.z, s.size.x, s.size.y}});
    return out;
  }();
  return looks;
}

std::string playerCarTemplateName(const std::string& carName) { return "Cars/" + carName; }
std::string playerCarTemplateName(const CarLook& look) { return playerCarTemplateName(look.name); }

void registerCarTemplates() {
  registerWheelDustTemplate();
  for (const CarSpec& spec : playerCarSpecs()) {
    std::string asset = playerCarTemplateName(spec.name);
    tx::registerTemplate(asset,
                         [spec, asset](tx::SceneObject& root) { buildCarTemplate(root, spec, asset); });
  }
}
