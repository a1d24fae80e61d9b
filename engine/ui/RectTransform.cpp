/*
 * Computes where a widget sits, from its anchors up to screen pixels. Sizes come down the tree:
 * rect() asks for the parent's layout rectangle, which may ask its own parent, until a root canvas
 * or an object without a RectTransform ends the chain. Positions go up it: uiLocalToScreen
 * multiplies local maps through the parents to the root canvas. sync() ties the anchored position
 * to the Transform's local position and runs lazily, when a position is read, a screen map is
 * built or most setters are called, so a parent's change needs no notification.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace tx {

namespace {

Canvas* rootCanvasOn(const SceneObject& obj) {
  Canvas* c = obj.getComponent<Canvas>();
  return c && c->isRootCanvas() ? c : nullptr;
}

// The rectangle children of `obj` lay themselves out in.
Rect layoutRect(const SceneObject& obj) {
  // The canvas is asked first because its rectangle replaces that of a RectTransform on the same
  // object.
  if (Canvas* c = rootCanvasOn(obj)) return c->rect();
  if (RectTransform* rt = obj.getComponent<RectTransform>()) return rt->rect();
  return {};
}

Affine2 canvasMap(const Canvas& c) {
  float s = c.scaleFactor();
  Vec2 screen = Screen::get().size();
  // Canvas units have their zero at the screen centre: with scale 2 on a 1000 x 600 screen, (10,
  // 0) lands on (520, 300).
  return {{s, 0}, {0, s}, screen * 0.5f};
}

}  // namespace

bool Affine2::invert(Vec2 q, Vec2& p) const {
  float det = ax.x * ay.y - ay.x * ax.y;
  // Written as a negated comparison so that a NaN determinant is refused too; p is then left
  // untouched.
  if (!(std::fabs(det) > 1e-12f)) return false;
  Vec2 d = q - origin;
  p = {(d.x * ay.y - ay.x * d.y) / det, (ax.x * d.y - d.x * ax.y) / det};
  return true;
}

Affine2 uiLocalToScreen(const SceneObject& obj) {
  if (Canvas* c = rootCanvasOn(obj)) return canvasMap(*c);
  // Must come before the local position is read, or the map would use a place computed from an
  // outdated parent rectangle.
  if (RectTransform* rt = obj.getComponent<RectTransform>()) rt->sync();
  const Transform& t = obj.transform();
  Vec3 p = t.localPosition();
  Vec3 s = t.localScale();
  Quat r = t.localRotation();
  // The axes are rotated in 3D and then lose their z, so a turn about x or y shows as a narrower
  // or flatter widget.
  Vec3 x = r * Vec3{s.x, 0, 0};
  Vec3 y = r * Vec3{0, s.y, 0};
  Affine2 local{{x.x, x.y}, {y.x, y.y}, {p.x, p.y}};
  Transform* parent = t.parent();
  return parent ? uiLocalToScreen(parent->object()) * local : local;
}

Vec2 RectTransform::anchorReference() const {
  Transform* p = transform().parent();
  Rect pr = p ? layoutRect(p->object()) : Rect{};
  float fx = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
  float fy = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
  // The parent rectangle is relative to the parent's own pivot, so its x and y are usually
  // negative. A 200 wide parent with a centred pivot starts at -100; both anchors at 0.25 give
  // -100 + 50 = -50.
  return {pr.x + pr.width * fx, pr.y + pr.height * fy};
}

// The anchored position is the truth, but anyone may write the Transform's local position.
// A local position other than the one last written here is adopted as a new anchored position;
// otherwise the local position is recomputed, so it follows a parent whose rectangle changed.
void RectTransform::sync() const {
  if (rootCanvasOn(object())) return;  // the screen drives a root canvas
  Vec2 ref = anchorReference();
  Transform& t = transform();
  Vec3 lp = t.localPosition();
  Vec2 cur{lp.x, lp.y};
  // Say the reference is 100, the anchored position 10 and 110 was written. If the parent grows
  // and the reference becomes 150, the local position still equals 110, so it moves to 160. Had a
  // tween written 130 instead, with the reference unchanged, the anchored position would become
  // 30. The first call adopts whatever local position it finds.
  if (!synced_ || !(cur == writtenLocal_)) anchoredPosition_ = cur - ref;
  Vec2 want = ref + anchoredPosition_;
  if (!(want == cur)) t.setLocalPosition({want.x, want.y, lp.z});
  writtenLocal_ = want;
  synced_ = true;
}

Vec2 RectTransform::anchoredPosition() const {
  sync();
  return anchoredPosition_;
}

void RectTransform::setAnchoredPosition(Vec2 v) {
  // Settles any outside write first; otherwise the second sync would take that write as newer and
  // overwrite v.
  sync();
  anchoredPosition_ = v;
  sync();
}

void RectTransform::setAnchorMin(Vec2 v) { setAnchors(v, anchorMax_); }
void RectTransform::setAnchorMax(Vec2 v) { setAnchors(anchorMin_, v); }

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  // Runs under the old anchors, so a pending local position is converted with the reference it was
  // written against. The second sync then moves the widget, keeping its anchored position.
  sync();
  anchorMin_ = min;
  anchorMax_ = max;
  sync();
}

void RectTransform::setPivot(Vec2 v) {
  sync();
  pivot_ = v;
  sync();
}

void RectTransform::setSizeDelta(Vec2 v) {
  sync();
  // No second sync is needed, since a widget's own size has no part in its anchor reference.
  sizeDelta_ = v;
}

void RectTransform::stretchToParent() {
  // Also marks the widget as synced; without it the last sync could adopt the old local position
  // over the zero offset.
  sync();
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  anchoredPosition_ = {0, 0};
  sync();
}

// Solves the size formula for the delta: in a 200 wide parent with x anchors 0 and 0.5, a size of
// 150 stores 50. Any axis other than 0 means y.
void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
  Transform* p = transform().parent();
  Rect pr = p ? layoutRect(p->object()) : Rect{};
  if (axis == 0)
    sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
  else
    sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
}

Rect RectTransform::rect() const {
  if (Canvas* c = rootCanvasOn(object())) return c->rect();
  Transform* p = transform().parent();
  Rect pr = p ? layoutRect(p->object()) : Rect{};
  float w = pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
  float h = pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
  // Offsets the corner so that the pivot is at (0, 0): width 100 with pivot 0.25 spans -25 to 75.
  return {-pivot_.x * w, -pivot_.y * h, w, h};
}

Affine2 RectTransform::localToScreen() const { return uiLocalToScreen(object()); }

std::array<Vec2, 4> RectTransform::worldCorners() const {
  Rect r = rect();
  Affine2 m = localToScreen();
  return {m.apply({r.x, r.y}), m.apply({r.x, r.yMax()}), m.apply({r.xMax(), r.yMax()}),
          m.apply({r.xMax(), r.y})};
}

Rect RectTransform::worldRect() const {
  auto c = worldCorners();
  // Starts from a real corner and takes minima and maxima, because rotation or a negative scale
  // can put any corner at any side.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& v : c) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::screenToLocal(Vec2 screen, Vec2& local) const {
  return localToScreen().invert(screen, local);
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
  Vec2 local;
  if (!screenToLocal(screen, local)) return false;
  Rect r = rect();
  // A negative size (anchors crossed) covers nothing.
  return r.width > 0 && r.height > 0 && r.contains(local);
}

Canvas* RectTransform::rootCanvas() const {
  // Keeps overwriting on the way up, so the outermost canvas is returned.
  Canvas* found = nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = t->object().getComponent<Canvas>()) found = c;
  return found;
}

void RectTransform::describe(nlohmann::json& out) const {
  Component::describe(out);
  // Reading through the getter syncs first, so the reported offset agrees with the world
  // rectangle.
  Vec2 ap = anchoredPosition();
  Rect wr = worldRect();
  out["anchorMin"] = {anchorMin_.x, anchorMin_.y};
  out["anchorMax"] = {anchorMax_.x, anchorMax_.y};
  out["pivot"] = {pivot_.x, pivot_.y};
  out["sizeDelta"] = {sizeDelta_.x, sizeDelta_.y};
  out["anchoredPosition"] = {ap.x, ap.y};
  out["worldRect"] = {wr.x, wr.y, wr.width, wr.height};
}

Vec2 screenCenter(const RectTransform& rt) { return rt.localToScreen().apply(rt.rect().center()); }

bool screenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screen, Vec2& local) {
  return rt.screenToLocal(screen, local);
}

}  // namespace tx
