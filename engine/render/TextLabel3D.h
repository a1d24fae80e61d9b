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
  // A drop shadow behind the text (down and to the right, kShadowOffset of an em) that keeps it
  // readable over bright and busy backgrounds; clear for none.
  Color shadowColor = Color::clear();
  static constexpr float kShadowOffset = 0.07f;

  // World units of one em.
  float emSize() const { return static_cast<float>(fontSize) * characterSize * 0.1f; }

  void describe(nlohmann::json& out) const override;
};

// Keeps the 3D labels below this object readable from afar. A world-space label shrinks with distance;
// while the camera is farther than it takes for the smallest em among them to stand `minEmPixels`
// tall, the renderer draws all of them scaled up about this object by one factor, so they hold that
// size and keep their layout (a rank over a name). Near, they keep their world size. Pixels are counted
// at a window whose short side is 720 and scale with the short side. Beyond `maxDistance` metres (0: no
// limit) the labels shrink with distance again, so far-off ones do not crowd the horizon.
class LabelSizeFloor : public Component {
  TX_COMPONENT(LabelSizeFloor)
 public:
  static constexpr float kReferenceShortSide = 720.0f;

  float minEmPixels = 20.0f;
  float maxDistance = 0.0f;

  // The factor (at least 1) labels whose smallest em is `smallestEm` world units are drawn at, seen from
  // `distance` metres by a view of `pixelsPerUnitAtOne` pixels per world unit one metre away, in a window
  // whose short side is `shortSide` pixels.
  float scaleAt(float distance, float smallestEm, float pixelsPerUnitAtOne, float shortSide) const;
};

}  // namespace tx
