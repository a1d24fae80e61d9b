#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

class Zelk_WheelCollider;

// At the root of every car model template: the car's shared materials, for paint and reflections, and in
// the garage the placement of the wheel meshes on the showroom floor. Outside the garage it disables itself
// at creation.
class PlayShare : public tx::Component {
  TX_COMPONENT(PlayShare)
 public:
  static constexpr float kWheelPlacementSeconds = 2.0f;

  tx::MaterialRef bodyMaterial;
  tx::MaterialRef spoilerMaterial;
  tx::MaterialRef chechuangMaterial;  // windows
  std::vector<tx::Ref<Zelk_WheelCollider>> wheels;
  float f = 0.0f;  // seconds since start

  // Sets "_ReflectionMap" of the window material when there is one.
  void SetCubeMap(const std::string& cubeMap);

  void onCreate() override;
  void onStart() override;
  void onPhysicsStep() override;
};
