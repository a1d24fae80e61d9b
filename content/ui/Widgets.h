#pragma once
#include <string>

#include "engine/math/Vec.h"

namespace tx {
class Scene;
class SceneObject;
class Button;
class Image;
class Text;
class RectTransform;
class Slider;
}  // namespace tx

// Small helpers for building interface trees in scene builders, the way an editor would lay them out.
namespace widgets {

// A root canvas at the 854 × 480 reference size, matching width and height halfway.
tx::SceneObject* canvas(tx::Scene& scene, const std::string& name = "Canvas", int sortingOrder = 0);

// A rectangle under parent: anchored at `anchor` (0..1 of the parent), centred there, offset by `pos`.
tx::RectTransform* rect(tx::SceneObject& obj, tx::Vec2 size, tx::Vec2 pos = {}, tx::Vec2 anchor = {0.5f, 0.5f});
// Stretches to fill the parent.
tx::RectTransform* fill(tx::SceneObject& obj);

tx::SceneObject* panel(tx::SceneObject& parent, const std::string& name, tx::Color color);
tx::Image* image(tx::SceneObject& parent, const std::string& name, tx::Vec2 size, tx::Vec2 pos,
                 tx::Color color = tx::Color::white(), const std::string& sprite = "");
tx::Text* text(tx::SceneObject& parent, const std::string& name, const std::string& content, int fontSize,
               tx::Vec2 size, tx::Vec2 pos, tx::Color color = tx::Color::white());
// A button with a background image and a label child named "Text".
tx::Button* button(tx::SceneObject& parent, const std::string& name, const std::string& label, tx::Vec2 size,
                   tx::Vec2 pos, tx::Color color = {0.16f, 0.45f, 0.85f, 1});

// A volume slider (260 × 18 at `pos`): a track, its yellow fill and a round handle.
tx::Slider* volumeSlider(tx::SceneObject& parent, const std::string& name, tx::Vec2 pos);

}  // namespace widgets
