#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

// A bright light seen through the lens (a police car's warning lights): a glow at the object's
// position with a few ghosts along the line through the screen centre, added on top of the
// picture. Brightness 0 shows nothing; the glow fades in and out at fadeSpeed per second when the
// light moves behind the camera or off the screen.
class LensFlare : public Component {
  TX_COMPONENT(LensFlare)
 public:
  float brightness = 1.0f;
  Color color = Color::white();
  float size = 0.18f;  // glow diameter as a fraction of the screen height at brightness 1
  float fadeSpeed = 3.0f;
  bool ghosts = true;

  // Visibility eased by the renderer (0..1), so flares do not pop.
  float visibility = 0.0f;
};

}  // namespace tx
