/*
 * Builds interface objects in layers: rect and fill place an object, group and panel create one,
 * and the image, text and button helpers add components on top. Fixed-size widgets go through
 * rect, which puts both anchors on one point; stretched ones go through fill or dock. Touch
 * handling is decided here as well: texts, pictures and stretched images clear raycastTarget, so a
 * touch on a button's label or icon reaches the button beneath.
 */
#include "content/ui/Widgets.h"

#include "engine/assets/ResourceStore.h"
#include "engine/core/Scene.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"

namespace widgets {

std::shared_ptr<tx::Sprite> sprite(const std::string& name) {
  return tx::ResourceStore::get().load<tx::Sprite>("sprites/" + name);
}

// The reference size isn't set here, so it is CanvasScaler's own default; only the halfway match
// between width and height is chosen.
tx::SceneObject* canvas(tx::Scene& scene, const std::string& name, int sortingOrder) {
  tx::SceneObject* obj = scene.createObject(name);
  obj->addComponent<tx::RectTransform>();
  auto* c = obj->addComponent<tx::Canvas>();
  c->sortingOrder = sortingOrder;
  auto* scaler = obj->addComponent<tx::CanvasScaler>();
  scaler->matchWidthOrHeight = 0.5f;
  return obj;
}

// An existing RectTransform is reused, so a widget can be placed again after creation. The pivot
// is left as it was: a caller that wants another one sets it on the returned transform.
tx::RectTransform* rect(tx::SceneObject& obj, tx::Vec2 size, tx::Vec2 pos, tx::Vec2 anchor) {
  auto* rt = obj.getComponent<tx::RectTransform>();
  if (!rt) rt = obj.addComponent<tx::RectTransform>();
  // Both anchors on one point make the size delta the full size, whatever the parent measures.
  rt->setAnchors(anchor, anchor);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return rt;
}

// With the anchors at opposite corners the size delta is added to the parent's size, so zero means
// an exact fit.
tx::RectTransform* fill(tx::SceneObject& obj) {
  auto* rt = obj.getComponent<tx::RectTransform>();
  if (!rt) rt = obj.addComponent<tx::RectTransform>();
  rt->setAnchors({0, 0}, {1, 1});
  rt->setSizeDelta({0, 0});
  rt->setAnchoredPosition({0, 0});
  return rt;
}

tx::SceneObject* group(tx::SceneObject& parent, const std::string& name, tx::Vec2 size, tx::Vec2 pos,
                       tx::Vec2 anchor) {
  tx::SceneObject* obj = parent.createChild(name);
  rect(*obj, size, pos, anchor);
  return obj;
}

// Anchors that differ on one axis stretch it: {0, 0} to {1, 0} with size {0, 110} gives a strip as
// wide as the parent and 110 high.
tx::SceneObject* dock(tx::SceneObject& parent, const std::string& name, tx::Vec2 anchorMin,
                      tx::Vec2 anchorMax, tx::Vec2 pivot, tx::Vec2 size, tx::Vec2 pos) {
  tx::SceneObject* obj = parent.createChild(name);
  auto* rt = obj->addComponent<tx::RectTransform>();
  rt->setAnchors(anchorMin, anchorMax);
  rt->setPivot(pivot);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return obj;
}

tx::SceneObject* panel(tx::SceneObject& parent, const std::string& name, tx::Color color) {
  tx::SceneObject* obj = parent.createChild(name);
  fill(*obj);
  auto* img = obj->addComponent<tx::Image>();
  img->setColor(color);
  return obj;
}

namespace {

// The parameter is spriteName, here and below, because one called sprite would hide the function
// sprite() that loads it.
tx::Image* makeImage(tx::SceneObject& parent, const std::string& name, tx::Vec2 size, tx::Vec2 pos,
                     tx::Vec2 anchor, tx::Color color, const std::string& spriteName) {
  tx::SceneObject* obj = group(parent, name, size, pos, anchor);
  auto* img = obj->addComponent<tx::Image>();
  img->setColor(color);
  // Without a name the store isn't asked, and the image stays a plain colour.
  if (!spriteName.empty()) img->setSprite(sprite(spriteName));
  return img;
}

}  // namespace

tx::Image* image(tx::SceneObject& parent, const std::string& name, tx::Vec2 size, tx::Vec2 pos,
                 tx::Color color, const std::string& spriteName) {
  return makeImage(parent, name, size, pos, kCentre, color, spriteName);
}

tx::Image* stretched(tx::SceneObject& parent, const std::string& name, const std::string& spriteName,
                     tx::Vec2 size, tx::Vec2 pos, tx::Color color, tx::Vec2 anchor) {
  tx::Image* img = makeImage(parent, name, size, pos, anchor, color, spriteName);
  img->raycastTarget = false;
  return img;
}

tx::Image* picture(tx::SceneObject& parent, const std::string& name, const std::string& spriteName,
                   tx::Vec2 size, tx::Vec2 pos, tx::Color color, tx::Vec2 anchor) {
  tx::Image* img = stretched(parent, name, spriteName, size, pos, color, anchor);
  img->preserveAspect = true;
  return img;
}

tx::Text* text(tx::SceneObject& parent, const std::string& name, const std::string& content, int fontSize,
               tx::Vec2 size, tx::Vec2 pos, tx::Color color) {
  return label(parent, name, content, fontSize, size, pos, color);
}

tx::Text* label(tx::SceneObject& parent, const std::string& name, const std::string& content, int fontSize,
                tx::Vec2 size, tx::Vec2 pos, tx::Color color, tx::TextAnchor align, tx::Vec2 anchor) {
  tx::SceneObject* obj = parent.createChild(name);
  rect(*obj, size, pos, anchor);
  auto* t = obj->addComponent<tx::Text>();
  t->setText(content);
  t->setFontSize(fontSize);
  t->setColor(color);
  t->alignment = align;
  t->raycastTarget = false;
  return t;
}

tx::Text* tagged(tx::SceneObject& parent, const std::string& name, TextTag tag, const std::string& english,
                 int fontSize, tx::Vec2 size, tx::Vec2 pos, tx::Color color, tx::TextAnchor align,
                 tx::Vec2 anchor) {
  tx::Text* t = label(parent, name, english, fontSize, size, pos, color, align, anchor);
  t->object().addComponent<UIWjTextTag>()->textTag = tag;
  return t;
}

tx::Button* button(tx::SceneObject& parent, const std::string& name, const std::string& label, tx::Vec2 size,
                   tx::Vec2 pos, tx::Color color) {
  tx::SceneObject* obj = parent.createChild(name);
  rect(*obj, size, pos);
  auto* img = obj->addComponent<tx::Image>();
  img->setColor(color);
  auto* b = obj->addComponent<tx::Button>();
  // The child's name is a contract: taggedButton finds the caption by "Text" to set its font size
  // and language tag. The parameter label hides the function label() in here, hence text().
  text(*obj, "Text", label, 22, size, {});
  return b;
}

tx::Button* taggedButton(tx::SceneObject& parent, const std::string& name, const std::string& face,
                         TextTag tag, const std::string& english, int fontSize, tx::Vec2 size, tx::Vec2 pos) {
  // White leaves the face sprite in its own colours.
  tx::Button* b = button(parent, name, english, size, pos, tx::Color::white());
  b->object().getComponent<tx::Image>()->setSprite(sprite(face));
  if (tx::SceneObject* labelObj = b->object().find("Text")) {
    // Replaces the size 22 that button() gave the caption.
    labelObj->getComponent<tx::Text>()->setFontSize(fontSize);
    labelObj->addComponent<UIWjTextTag>()->textTag = tag;
  }
  return b;
}

tx::Button* faceButton(tx::SceneObject& parent, const std::string& name, const std::string& face,
                       tx::Vec2 size, tx::Vec2 pos, tx::Vec2 anchor) {
  tx::SceneObject* obj = group(parent, name, size, pos, anchor);
  auto* img = obj->addComponent<tx::Image>();
  if (!face.empty()) img->setSprite(sprite(face));
  return obj->addComponent<tx::Button>();
}

tx::Button* pictureButton(tx::SceneObject& parent, const std::string& name, const std::string& spriteName,
                          tx::Vec2 size, tx::Vec2 pos, tx::Vec2 anchor) {
  tx::Button* b = faceButton(parent, name, spriteName, size, pos, anchor);
  b->object().getComponent<tx::Image>()->preserveAspect = true;
  return b;
}

tx::Button* iconButton(tx::SceneObject& parent, const std::string& name, const std::string& face,
                       const std::string& icon, tx::Vec2 size, tx::Vec2 pos, tx::Vec2 anchor) {
  tx::Button* b = faceButton(parent, name, face, size, pos, anchor);
  // A 100 × 60 button gets a 70 × 42 icon area, in which the icon keeps its own shape.
  picture(b->object(), "Icon", icon, size * 0.7f, {});
  return b;
}

// A volume slider: a track, its fill and a round handle.
tx::Slider* volumeSlider(tx::SceneObject& parent, const std::string& name, tx::Vec2 pos) {
  tx::Image* track = image(parent, name, {260, 18}, pos, {0.2f, 0.24f, 0.33f, 1});
  tx::SceneObject* fillArea = track->object().createChild("FillArea");
  fill(*fillArea);
  // The zero size is only a placeholder: the fill call below stretches the bar over its area.
  tx::Image* bar = image(*fillArea, "Fill", {0, 0}, {}, {0.98f, 0.75f, 0.14f, 1});
  fill(bar->object());
  bar->raycastTarget = false;
  tx::SceneObject* handleArea = track->object().createChild("HandleArea");
  fill(*handleArea);
  tx::Image* handle = image(*handleArea, "Handle", {34, 34}, {}, tx::Color::white(), "pause/knob");
  // Anchored along the left edge from bottom to top, the handle is as high as its area plus the
  // size delta: 18 + 16 = 34, equal to its width of 34, which keeps the knob's rectangle square.
  handle->getComponent<tx::RectTransform>()->setAnchors({0, 0}, {0, 1});
  handle->getComponent<tx::RectTransform>()->setSizeDelta({34, 16});
  handle->preserveAspect = true;
  auto* s = track->object().addComponent<tx::Slider>();
  // Both rects lie in areas that fill the track, so fill and handle work over the same 260 × 18
  // span.
  s->fillRect = bar->getComponent<tx::RectTransform>();
  s->handleRect = handle->getComponent<tx::RectTransform>();
  return s;
}

}  // namespace widgets
