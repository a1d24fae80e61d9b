/*
 * Writes the render queue into materials once, at creation.
 */
#include "game/shell/ObjectRenderSorting.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

void ObjectRenderSorting::onCreate() {
  if (!applyToChildren) {
    auto* r = getComponent<tx::MeshRenderer>();
    if (r && r->sharedMaterial()) {
      // The material is shared, so other renderers using it change their draw order too.
      r->sharedMaterial()->renderQueue = queue;
    } else {
      tx::Log::info(
          "No renderer found on this GameObject. Check the applyToChildren box to apply settings to children");
    }
    return;
  }
  // Only direct children are visited; deeper descendants and this object's own renderer keep their
  // queue.
  tx::Transform& t = transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (auto* r = t.child(i)->object().getComponent<tx::MeshRenderer>(); r && r->sharedMaterial())
      r->sharedMaterial()->renderQueue = queue;
}
