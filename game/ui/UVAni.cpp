#include "game/ui/UVAni.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

void UVAni::onCreate() {
  renderer = getComponent<tx::MeshRenderer>();
  if (!renderer) tx::Log::warning("UVAni on '" + object().name + "': no renderer");
}

void UVAni::onLateFrame() {
  uvOffset = uvOffset + uvAnimationRate * tx::clock().deltaTime;
  if (!renderer) return;
  auto& mats = renderer->sharedMaterials;
  if (materialIndex < 0 || materialIndex >= static_cast<int>(mats.size()) || !mats[materialIndex]) return;
  // This renderer's own copy: the scroll must not move every object that shares the material.
  auto& mat = mats[materialIndex];
  if (mat.use_count() > 1) mat = std::make_shared<tx::Material>(*mat);
  mat->setTextureOffset(textureName, uvOffset);
}
