#include "content/cars/CarCatalog.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "game/shell/Tag.h"
#include "game/vehicles/PlayShare.h"

const std::vector<CarLook>& playerCarLooks() {
  // Ids match the car table; the names are the cars' names in the garage.
  static const std::vector<CarLook> looks = {
      {"Sparrow", {0.93f, 0.78f, 0.18f}, {0.15f, 0.15f, 0.16f}, {4.0f, 1.75f, 1.40f}},
      {"Kestrel", {0.20f, 0.52f, 0.86f}, {0.92f, 0.92f, 0.94f}, {4.2f, 1.78f, 1.38f}},
      {"Marauder", {0.72f, 0.10f, 0.12f}, {0.10f, 0.10f, 0.10f}, {4.5f, 1.86f, 1.32f}},
      {"Talon", {0.16f, 0.62f, 0.34f}, {0.08f, 0.08f, 0.09f}, {4.4f, 1.84f, 1.28f}},
      {"Sabre", {0.86f, 0.86f, 0.88f}, {0.80f, 0.12f, 0.10f}, {4.5f, 1.90f, 1.24f}},
      {"Halcyon", {0.10f, 0.72f, 0.78f}, {0.95f, 0.95f, 0.95f}, {4.6f, 1.92f, 1.22f}},
      {"Vortex", {0.46f, 0.18f, 0.72f}, {0.95f, 0.74f, 0.10f}, {4.6f, 1.96f, 1.18f}},
      {"Meridian", {0.95f, 0.45f, 0.08f}, {0.10f, 0.10f, 0.12f}, {4.7f, 1.98f, 1.16f}},
      {"Tempest", {0.12f, 0.14f, 0.20f}, {0.20f, 0.85f, 0.95f}, {4.7f, 2.00f, 1.14f}},
      {"Zenith", {0.96f, 0.96f, 0.97f}, {0.85f, 0.65f, 0.12f}, {4.8f, 2.02f, 1.12f}},
  };
  return looks;
}

std::string playerCarTemplateName(const CarLook& look) { return "Cars/" + look.name; }

void registerCarTemplates() {
  for (const CarLook& look : playerCarLooks()) {
    tx::registerTemplate(playerCarTemplateName(look), [look](tx::SceneObject& root) {
      root.name = look.name;
      root.tag = Tag::Player;
      auto* share = root.addComponent<PlayShare>();
      share->bodyMaterial = std::make_shared<tx::Material>(look.name + " body");
      share->bodyMaterial->setColor("_DiffuseColor", look.body);
      share->spoilerMaterial = std::make_shared<tx::Material>(look.name + " spoiler");
      share->spoilerMaterial->setColor("_DiffuseColor", look.spoiler);
      share->chechuangMaterial = std::make_shared<tx::Material>(look.name + " windows");
      share->chechuangMaterial->setColor("_DiffuseColor", tx::Color(0.08f, 0.10f, 0.14f, 0.85f));
    });
  }
}
