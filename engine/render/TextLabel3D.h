#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

// Text standing in the world (the rank and name over an opponent). The text lies in the object's
// local x/y plane and reads correctly from a camera looking along the object's forward axis, so a
// label turned to the camera's rotation faces it. One em is fontSize * characterSize / 10 world
// units; colour, bold, italic and size tags work as on interface texts when richText is on.
class TextLabel3D : public Component {
  TX_COMPONENT(TextLabel3D)
 public:
  enum class Anchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };
  enum class Alignment { Left, Center, Right };

  std::string text;
  int fontSize = 20;
  float characterSize = 0.25f;
  float lineSpacing = 1.0f;
  Anchor anchor = Anchor::MiddleCenter;
  Alignment alignment = Alignment::Center;
  Color color = Color::white();
  bool richText = true;
  bool bold = false;
  std::string font;  // face family for the renderer; empty is the default face

  // World units of one em.
  float emSize() const { return static_cast<float>(fontSize) * characterSize * 0.1f; }

  void describe(nlohmann::json& out) const override;
};

}  // namespace tx
