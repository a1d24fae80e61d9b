#include "content/cars/OpponentCatalog.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "game/common/Tag.h"

const std::vector<CarSpec>& opponentCarSpecs() {
  // In the order the opponent table first names them; size is width, height, length.
  static const std::vector<CarSpec> specs = {
      carSpec(Tag::AI, "AI_Hornet", CarShape::Hatch, {0.96f, 0.82f, 0.10f}, {0.10f, 0.10f, 0.10f},
               {1.74f, 1.42f, 3.95f}, false, 1050, 150, 240, 1500, 5, 0.31f),
      carSpec(Tag::AI, "AI_Beetle", CarShape::Hatch, {0.30f, 0.66f, 0.22f}, {0.92f, 0.92f, 0.90f},
               {1.76f, 1.46f, 4.0f}, false, 1100, 163, 270, 1550, 5, 0.31f),
      carSpec(Tag::AI, "AI_Viper", CarShape::Coupe, {0.10f, 0.45f, 0.20f}, {0.95f, 0.85f, 0.15f},
               {1.84f, 1.30f, 4.4f}, true, 1250, 180, 315, 1750, 5, 0.33f),
      carSpec(Tag::AI, "AI_Jackal", CarShape::Coupe, {0.62f, 0.48f, 0.30f}, {0.12f, 0.12f, 0.12f},
               {1.86f, 1.30f, 4.45f}, false, 1300, 196, 365, 1850, 5, 0.33f),
      carSpec(Tag::AI, "AI_Cobra", CarShape::Coupe, {0.15f, 0.20f, 0.55f}, {0.95f, 0.95f, 0.95f},
               {1.90f, 1.24f, 4.5f}, true, 1360, 214, 425, 2100, 6, 0.34f),
      carSpec(Tag::AI, "AI_Falcon", CarShape::Coupe, {0.80f, 0.82f, 0.85f}, {0.15f, 0.35f, 0.85f},
               {1.92f, 1.22f, 4.55f}, true, 1400, 231, 485, 2250, 6, 0.34f),
      carSpec(Tag::AI, "AI_Mamba", CarShape::Wedge, {0.05f, 0.35f, 0.12f}, {0.10f, 0.10f, 0.10f},
               {1.96f, 1.18f, 4.6f}, true, 1400, 250, 555, 2500, 6, 0.34f),
      carSpec(Tag::AI, "AI_Raptor", CarShape::Wedge, {0.85f, 0.30f, 0.05f}, {0.15f, 0.15f, 0.15f},
               {1.98f, 1.16f, 4.65f}, true, 1420, 268, 625, 2700, 6, 0.34f),
      carSpec(Tag::AI, "AI_Phantom", CarShape::Wedge, {0.25f, 0.25f, 0.28f}, {0.75f, 0.10f, 0.85f},
               {2.00f, 1.14f, 4.7f}, true, 1450, 280, 670, 2900, 7, 0.35f),
      carSpec(Tag::AI, "AI_Kraken", CarShape::Wedge, {0.05f, 0.30f, 0.45f}, {0.95f, 0.35f, 0.10f},
               {2.04f, 1.12f, 4.8f}, true, 1500, 305, 780, 3200, 7, 0.35f),
  };
  return specs;
}

std::string opponentTemplateName(const std::string& carName) { return "AICars/" + carName; }

void registerOpponentTemplates() {
  registerWheelDustTemplate();
  for (const CarSpec& spec : opponentCarSpecs()) {
    std::string asset = opponentTemplateName(spec.name);
    tx::registerTemplate(asset,
                         [spec, asset](tx::SceneObject& root) { buildCarTemplate(root, spec, asset); });
  }
}
