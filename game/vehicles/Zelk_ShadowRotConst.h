#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

// Blob shadow under a car: keeps its object pitched 90 degrees with the car's yaw and no roll, so the
// shadow quad lies flat on the road whatever the car does.
class Zelk_ShadowRotConst : public tx::Component {
  TX_COMPONENT(Zelk_ShadowRotConst)
 public:
  tx::Ref<tx::SceneObject> root;

  void onStart() override;
  void onFrame() override;
};
