#include "game/vehicles/AIDriverHook.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Layers.h"
#include "engine/render/TextLabel3D.h"
#include "game/common/GameLayers.h"
#include "game/vehicles/Zelk_AICarController.h"

void attachAIDriver(tx::SceneObject& car) {
  auto* driver = car.getComponent<Zelk_AICarController>();
  if (!driver) driver = car.addComponent<Zelk_AICarController>();
  // The feelers look for cars, walls and scenery. The road itself is no obstacle: a ray held level
  // with the car would otherwise read every crest and bank ahead as a wall.
  driver->obstacleLayers = tx::kDefaultRaycastLayers & ~tx::Layers::maskOf(game_layers::road()) &
                           ~tx::Layers::maskOf(game_layers::wheel());
  driver->isRaycast = true;
  driver->limitSpeed = true;
  if (tx::SceneObject* info = car.find("Info")) {
    driver->info = info;
    if (tx::SceneObject* r = info->find("Rank")) driver->carRank = r->getComponent<tx::TextLabel3D>();
    if (tx::SceneObject* n = info->find("Name")) driver->racerName = n->getComponent<tx::TextLabel3D>();
  }
}
