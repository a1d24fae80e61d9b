/*
 * Swaps the window reflection map on request and, in the scene named "Garage", calls WheelHight on
 * the car's wheels at every physics step for about two seconds before disabling itself.
 */
#include "game/vehicles/PlayShare.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "game/vehicles/Zelk_WheelCollider.h"

void PlayShare::SetCubeMap(const std::string& cubeMap) {
  if (chechuangMaterial) chechuangMaterial->setTexture("_ReflectionMap", cubeMap);
}

void PlayShare::onCreate() {
  tx::Scene* scene = tx::engine().activeScene();
  if (!scene || scene->name() != "Garage") setEnabled(false);
}

void PlayShare::onStart() {
  // Emptied first, so wheels already in the list are not entered twice.
  wheels.clear();
  for (Zelk_WheelCollider* w : object().getComponentsInChildren<Zelk_WheelCollider>(true))
    wheels.emplace_back(w);
}

void PlayShare::onPhysicsStep() {
  f += tx::clock().deltaTime;
  if (f > kWheelPlacementSeconds) {
    setEnabled(false);
    return;
  }
  for (auto& w : wheels)
    if (w) w->WheelHight();
}
