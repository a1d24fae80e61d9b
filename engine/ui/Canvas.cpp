/*
 * Works out the interface scale and the order in which graphics are drawn. scaleFactor() climbs to
 * the topmost canvas and asks its enabled CanvasScaler, and rect() divides the screen size by the
 * result. EventSystem reads the two draw-order lists backwards to find the topmost graphic first.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/Graphic.h"

namespace tx {

namespace {
void collectGraphics(const SceneObject& obj, std::vector<Graphic*>& out) {
  // Returning here leaves out the children as well, without visiting them.
  if (!obj.activeInHierarchy()) return;
  for (Graphic* g : obj.getComponents<Graphic>())
    if (g->enabled()) out.push_back(g);
  const Transform& t = obj.transform();
  for (int i = 0; i < t.childCount(); ++i) collectGraphics(t.child(i)->object(), out);
}
}  // namespace

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->object().getComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* found = const_cast<Canvas*>(this);
  // Climbs to the very top instead of stopping at the first canvas, so the last one found wins.
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->object().getComponent<Canvas>()) found = c;
  return found;
}

float Canvas::scaleFactor() const {
  if (!isRootCanvas()) return rootCanvas()->scaleFactor();
  CanvasScaler* scaler = getComponent<CanvasScaler>();
  return scaler && scaler->enabled() ? scaler->computeScaleFactor() : 1.0f;
}

Rect Canvas::rect() const {
  // A 1708x960 screen at factor 2 gives 854x480 units, starting at (-427, -240).
  Vec2 size = Screen::get().size() / scaleFactor();
  return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

std::vector<Graphic*> Canvas::graphicsInDrawOrder() const {
  std::vector<Graphic*> out;
  collectGraphics(object(), out);
  return out;
}

std::vector<Canvas*> Canvas::rootCanvasesInDrawOrder() {
  std::vector<Canvas*> out;
  engine().forEachLiveComponent([&](Component& c) {
    if (auto* canvas = dynamic_cast<Canvas*>(&c);
        canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas())
      out.push_back(canvas);
  });
  // A stable sort keeps canvases of equal sortingOrder in the order they were visited.
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::describe(nlohmann::json& out) const {
  Component::describe(out);
  out["sortingOrder"] = sortingOrder;
  out["scaleFactor"] = scaleFactor();
}

float CanvasScaler::computeScaleFactor() const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  Vec2 screen = Screen::get().size();
  // Written as a negated test so that NaN also ends up here, not only zero and negative sizes.
  if (!(referenceResolution.x > 0 && referenceResolution.y > 0)) return 1.0f;
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  float match = std::isfinite(matchWidthOrHeight) ? clamp01(matchWidthOrHeight) : 0.0f;
  // With reference 854x480 on a 1708x480 screen the logs are 1 and 0: match 0 gives 2, match 1
  // gives 1, and match 0.5 gives about 1.41.
  return std::pow(2.0f, lerpUnclamped(logW, logH, match));
}

void CanvasScaler::describe(nlohmann::json& out) const {
  Component::describe(out);
  out["referenceResolution"] = {referenceResolution.x, referenceResolution.y};
  out["matchWidthOrHeight"] = matchWidthOrHeight;
}

}  // namespace tx
