#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

// Image effects placed on a camera's object. While one is enabled (and ready) the camera draws
// into an image of its own, the effects run over it in component order, and the result goes to
// the screen. The game's own effect components derive from these, keep their settings here and
// say through ready() whether they run (an effect without its shader copies the image through).

// Radial speed blur: the picture smeared towards blurCenter, more so far from it.
//   blurFactor        length of the smear (1: a tenth of the way to the centre)
//   lerpFactor        how much of the smeared picture is mixed in at the screen edge
//   downSampleFactor  the blur runs at the picture's size shifted right by this many bits
//   blurCenter        centre of the blur in screen fractions, (0, 0) bottom-left
class RadialBlurEffect : public Component {
  TX_COMPONENT(RadialBlurEffect)
 public:
  float blurFactor = 1.0f;
  float lerpFactor = 0.5f;
  int downSampleFactor = 2;
  Vec2 blurCenter{0.5f, 0.5f};

  virtual bool ready() const { return true; }
};

// Focus blur: sharp around a point, blurred away from it (field names as the game's effect has them).
//   Focus            x, y: the sharp point in screen fractions; z: strength of the blur (0 none)
//   Radius           screen-height fraction around the point that stays sharp
//   Step             how fast the blur grows beyond the radius
//   NeighbourPixels  largest reach of the blur in pixels
class FocusBlurEffect : public Component {
  TX_COMPONENT(FocusBlurEffect)
 public:
  Vec3 Focus{0.5f, 0.5f, 1.0f};
  float Step = 10.0f;
  float Radius = 0.1f;
  int NeighbourPixels = 10;

  virtual bool ready() const { return true; }
};

}  // namespace tx
