#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"

namespace tx {
class MeshRenderer;
}

// Scrolls a texture of its renderer (conveyor belts, water, screens).
class UVAni : public tx::Component {
  TX_COMPONENT(UVAni)
 public:
  int materialIndex = 0;
  tx::Vec2 uvAnimationRate{1.0f, 0.0f};  // texture widths per second
  std::string textureName = "_MainTex";

  tx::Vec2 Offset() const { return uvOffset; }

  void onCreate() override;
  // After every frame update, so the offset matches what the frame moved.
  void onLateFrame() override;

 private:
  tx::Vec2 uvOffset{0.0f, 0.0f};
  tx::Ref<tx::MeshRenderer> renderer;
};
