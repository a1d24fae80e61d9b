#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

// Image effects placed on a camera's object. While one is enabled the camera draws into an image
// of its own, the effects run over it in component order, and the result goes to the screen. The
// game's own effect classes derive from these and keep the settings here.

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
};

// Focus blur: sharp around a point, blurred away from it.
//   focus            x, y: the sharp point in screen fractions; z: strength of the blur (0 none)
//   radius           screen-height fraction around the point that stays sharp
//   step             how fast the blur grows beyond the radius
//   neighbourPixels  largest reach of the blur in pixels
class FocusBlurEffect : public Component {
  TX_COMPONENT(FocusBlurEffect)
 public:
  Vec3 focus{0.5f, 0.5f, 1.0f};
  float step = 10.0f;
  float radius = 0.1f;
  float neighbourPixels = 10.0f;
};

}  // namespace tx
