#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace tx {

// Draws a mesh with one material per submesh (one submesh here: the first material is used).
class MeshRenderer : public Component {
  TX_COMPONENT(MeshRenderer)
 public:
  MeshRef mesh;
  std::vector<MaterialRef> sharedMaterials;
  bool castShadows = true;

  MaterialRef sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  void setSharedMaterial(MaterialRef m) {
    if (sharedMaterials.empty())
      sharedMaterials.push_back(std::move(m));
    else
      sharedMaterials[0] = std::move(m);
  }
  // Gives this renderer a private copy of its first material (and returns it), as "material" does in
  // common engines: later changes touch this renderer only.
  MaterialRef ownMaterial();
};

}  // namespace tx
