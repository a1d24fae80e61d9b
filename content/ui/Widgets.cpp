#include "content/ui/Widgets.h"

#include "engine/assets/ResourceStore.h"
#include "engine/core/Scene.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Ui.h"

namespace widgets {

tx::SceneObject* canvas(tx::Scene& scene, const std::string& name, int sortingOrder) {
  tx::SceneObject* obj = scene.createObject(name);
  obj->addComponent<tx::RectTransform>();
  auto* c = obj->addComponent<tx::Canvas>();
  c->sortingOrder = sortingOrder;
  auto* scaler = obj->addComponent<tx::CanvasScaler>();
  scaler->matchWidthOrHeight = 0.5f;
  return obj;
}

tx::RectTransform* rect(tx::SceneObject& obj, tx::Vec2 size, tx::Vec2 pos, tx::Vec2 anchor) {
  auto* rt = obj.getComponent<tx::RectTransform>();
  if (!rt) rt = obj.addComponent<tx::RectTransform>();
  rt->setAnchors(anchor, anchor);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return rt;
}

tx::RectTransform* fill(tx::SceneObject& obj) {
  auto* rt = obj.getComponent<tx::RectTransform>();
  if (!rt) rt = obj.addComponent<tx::RectTransform>();
  rt->setAnchors({0, 0}, {1, 1});
  rt->setSizeDelta({0, 0});
  rt->setAnchoredPosition({0, 0});
  return rt;
}

tx::SceneObject* panel(tx::SceneObject& parent, const std::string& name, tx::Color color) {
  tx::SceneObject* obj = parent.createChild(name);
  fill(*obj);
  auto* img = obj->addComponent<tx::Image>();
  img->setColor(color);
  return obj;
}

tx::Image* image(tx::SceneObject& parent, const std::string& name, tx::Vec2 size, tx::Vec2 pos, tx::Color color,
                 const std::string& sprite) {
  tx::SceneObject* obj = parent.createChild(name);
  rect(*obj, size, pos);
  auto* img = obj->addComponent<tx::Image>();
  img->setColor(color);
  if (!sprite.empty()) img->setSprite(tx::ResourceStore::get().load<tx::Sprite>(sprite));
  return img;
}

tx::Text* text(tx::SceneObject& parent, const std::string& name, const std::string& content, int fontSize,
               tx::Vec2 size, tx::Vec2 pos, tx::Color color) {
  tx::SceneObject* obj = parent.createChild(name);
  rect(*obj, size, pos);
  auto* t = obj->addComponent<tx::Text>();
  t->setText(content);
  t->setFontSize(fontSize);
  t->setColor(color);
  t->alignment = tx::TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  return t;
}

tx::Button* button(tx::SceneObject& parent, const std::string& name, const std::string& label, tx::Vec2 size,
                   tx::Vec2 pos, tx::Color color) {
  tx::SceneObject* obj = parent.createChild(name);
  rect(*obj, size, pos);
  auto* img = obj->addComponent<tx::Image>();
  img->setColor(color);
  auto* b = obj->addComponent<tx::Button>();
  text(*obj, "Text", label, 22, size, {});
  return b;
}

// A volume slider: a track, its fill and a round handle.
tx::Slider* volumeSlider(tx::SceneObject& parent, const std::string& name, tx::Vec2 pos) {
  tx::Image* track = image(parent, name, {260, 18}, pos, {0.2f, 0.24f, 0.33f, 1});
  tx::SceneObject* fillArea = track->object().createChild("FillArea");
  fill(*fillArea);
  tx::Image* bar = image(*fillArea, "Fill", {0, 0}, {}, {0.98f, 0.75f, 0.14f, 1});
  fill(bar->object());
  bar->raycastTarget = false;
  tx::SceneObject* handleArea = track->object().createChild("HandleArea");
  fill(*handleArea);
  tx::Image* handle =
      image(*handleArea, "Handle", {34, 34}, {}, tx::Color::white(), "sprites/pause/knob");
  handle->getComponent<tx::RectTransform>()->setAnchors({0, 0}, {0, 1});
  handle->getComponent<tx::RectTransform>()->setSizeDelta({34, 16});
  handle->preserveAspect = true;
  auto* s = track->object().addComponent<tx::Slider>();
  s->fillRect = bar->getComponent<tx::RectTransform>();
  s->handleRect = handle->getComponent<tx::RectTransform>();
  return s;
}

}  // namespace widgets
