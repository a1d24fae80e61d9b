#pragma once
#include "engine/core/Component.h"

// Sets the draw order (render queue) of this object's material, or of its direct children's.
class ObjectRenderSorting : public tx::Component {
  TX_COMPONENT(ObjectRenderSorting)
 public:
  int queue = 3000;
  bool applyToChildren = false;

  void onCreate() override;
};
