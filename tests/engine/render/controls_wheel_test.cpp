// The mouse wheel reaches the game as this frame's scroll notches.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/gl/Controls.h"

namespace {

TEST(ControlsWheel, NotchesAddUpForTheFrameAndEndWithIt) {
  tx::Input& in = tx::Input::get();
  in.reset();
  tx::gl::Controls controls;
  controls.wheel(1);
  controls.wheel(0.5f);
  controls.wheel(NAN);
  EXPECT_FLOAT_EQ(in.scrollDelta, 1.5f);
  in.endFrame();
  EXPECT_EQ(in.scrollDelta, 0);
  controls.wheel(-2);
  in.reset();
  EXPECT_EQ(in.scrollDelta, 0);
}

}  // namespace
