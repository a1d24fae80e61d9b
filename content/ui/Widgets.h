#pragma once
#include <memory>
#include <string>

#include "engine/math/Vec.h"
#include "engine/ui/Text.h"
#include "game/data/TextTag.h"

namespace tx {
class Scene;
class SceneObject;
class Button;
class Image;
class RectTransform;
class Slider;
class Sprite;
}  // namespace tx

// Small helpers for building interface trees in scene builders, the way an editor would lay them out.
// Every sprite is named as it lies under sprites/ ("icons/coin"); every widget is centred on its anchor.
namespace widgets {

inline constexpr tx::Vec2 kCentre{0.5f, 0.5f};

// The sprite sprites/<name> from the store.
std::shared_ptr<tx::Sprite> sprite(const std::string& name);

// A root canvas at the 854 × 480 reference size, matching width and height halfway.
tx::SceneObject* canvas(tx::Scene& scene, const std::string& name = "Canvas", int sortingOrder = 0);

// A rectangle under parent: anchored at `anchor` (0..1 of the parent), centred there, offset by `pos`.
tx::RectTransform* rect(tx::SceneObject& obj, tx::Vec2 size, tx::Vec2 pos = {}, tx::Vec2 anchor = kCentre);
// Stretches to fill the parent.
tx::RectTransform* fill(tx::SceneObject& obj);

// An empty rectangle that holds other widgets.
tx::SceneObject* group(tx::SceneObject& parent, const std::string& name, tx::Vec2 size, tx::Vec2 pos = {},
                       tx::Vec2 anchor = kCentre);
// A rectangle with anchors of its own (a bar along an edge, a dock) and the pivot it grows from.
tx::SceneObject* dock(tx::SceneObject& parent, const std::string& name, tx::Vec2 anchorMin,
                      tx::Vec2 anchorMax, tx::Vec2 pivot, tx::Vec2 size, tx::Vec2 pos);

tx::SceneObject* panel(tx::SceneObject& parent, const std::string& name, tx::Color color);
// An image that takes touches: a colour, or a sprite stretched over it.
tx::Image* image(tx::SceneObject& parent, const std::string& name, tx::Vec2 size, tx::Vec2 pos,
                 tx::Color color = tx::Color::white(), const std::string& sprite = "");

// Pictures let touches through. A picture keeps its sprite's shape inside the rectangle (icons, badges);
// a stretched one fills it (frames, bars, boxes). Either may start without a sprite.
tx::Image* picture(tx::SceneObject& parent, const std::string& name, const std::string& sprite, tx::Vec2 size,
                   tx::Vec2 pos, tx::Color color = tx::Color::white(), tx::Vec2 anchor = kCentre);
tx::Image* stretched(tx::SceneObject& parent, const std::string& name, const std::string& sprite,
                     tx::Vec2 size, tx::Vec2 pos, tx::Color color = tx::Color::white(),
                     tx::Vec2 anchor = kCentre);

// A centred text that takes no touch.
tx::Text* text(tx::SceneObject& parent, const std::string& name, const std::string& content, int fontSize,
               tx::Vec2 size, tx::Vec2 pos, tx::Color color = tx::Color::white());
// A text aligned in its rectangle.
tx::Text* label(tx::SceneObject& parent, const std::string& name, const std::string& content, int fontSize,
                tx::Vec2 size, tx::Vec2 pos, tx::Color color = tx::Color::white(),
                tx::TextAnchor align = tx::TextAnchor::MiddleCenter, tx::Vec2 anchor = kCentre);
// A label that follows the chosen language; `english` shows until the texts are read.
tx::Text* tagged(tx::SceneObject& parent, const std::string& name, TextTag tag, const std::string& english,
                 int fontSize, tx::Vec2 size, tx::Vec2 pos, tx::Color color = tx::Color::white(),
                 tx::TextAnchor align = tx::TextAnchor::MiddleCenter, tx::Vec2 anchor = kCentre);

// A button with a background image and a label child named "Text".
tx::Button* button(tx::SceneObject& parent, const std::string& name, const std::string& label, tx::Vec2 size,
                   tx::Vec2 pos, tx::Color color = {0.16f, 0.45f, 0.85f, 1});
// A button on a face sprite whose label follows the chosen language.
tx::Button* taggedButton(tx::SceneObject& parent, const std::string& name, const std::string& face,
                         TextTag tag, const std::string& english, int fontSize, tx::Vec2 size, tx::Vec2 pos);
// A button that is only its picture, kept in shape (icons, arrows, close).
tx::Button* pictureButton(tx::SceneObject& parent, const std::string& name, const std::string& sprite,
                          tx::Vec2 size, tx::Vec2 pos, tx::Vec2 anchor = kCentre);
// A button on a face sprite stretched over its rectangle ("buttons/green"), no label.
tx::Button* faceButton(tx::SceneObject& parent, const std::string& name, const std::string& face,
                       tx::Vec2 size, tx::Vec2 pos, tx::Vec2 anchor = kCentre);
// A face button with a picture "Icon" over the middle 70 % of it.
tx::Button* iconButton(tx::SceneObject& parent, const std::string& name, const std::string& face,
                       const std::string& icon, tx::Vec2 size, tx::Vec2 pos, tx::Vec2 anchor = kCentre);

// A volume slider (260 × 18 at `pos`): a track, its yellow fill and a round handle.
tx::Slider* volumeSlider(tx::SceneObject& parent, const std::string& name, tx::Vec2 pos);

}  // namespace widgets
