/*
 * Clones a renderer's first material when something else also holds it, and creates one when there
 * is none.
 */
#include "engine/render/MeshRenderer.h"

namespace tx {

MaterialRef MeshRenderer::ownMaterial() {
  if (sharedMaterials.empty()) sharedMaterials.push_back(std::make_shared<Material>());
  if (sharedMaterials[0].use_count() > 1) sharedMaterials[0] = std::make_shared<Material>(*sharedMaterials[0]);
  return sharedMaterials[0];
}

}  // namespace tx
