/*
 * Looks up a graphic's RectTransform and canvas on each call, caching neither, and uses the
 * rectangle as the default hit test.
 */
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace tx {

RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  // The walk continues to the top, so with nested canvases the outermost one wins.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = t->object().getComponent<Canvas>()) found = c;
  return found;
}

bool Graphic::raycast(Vec2 screen) const {
  RectTransform* rt = rectTransform();
  // Without a RectTransform the graphic can't be hit.
  return rt && rt->containsScreenPoint(screen);
}

void Graphic::describe(nlohmann::json& out) const {
  Component::describe(out);
  out["color"] = {color_.r, color_.g, color_.b, color_.a};
  out["raycastTarget"] = raycastTarget;
}

}  // namespace tx
