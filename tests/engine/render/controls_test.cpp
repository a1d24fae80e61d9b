#include "engine/render/gl/Controls.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace tx::gl {
namespace {

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::reset(); }
  void TearDown() override { Input::get().reset(); }
  Input& in() { return Input::get(); }
  Controls c;
};

TEST_F(ControlsTest, KeysPressTheGameKeysAPhonePlayerUses) {
  struct Case {
    int scancode;
    const char* key;
  } cases[] = {{SDL_SCANCODE_LEFT, "left"},     {SDL_SCANCODE_A, "left"},
               {SDL_SCANCODE_RIGHT, "right"},   {SDL_SCANCODE_D, "right"},
               {SDL_SCANCODE_SPACE, "brake"},   {SDL_SCANCODE_S, "brake"},
               {SDL_SCANCODE_N, "nitro_small"}, {SDL_SCANCODE_LSHIFT, "nitro_small"},
               {SDL_SCANCODE_B, "nitro_big"},   {SDL_SCANCODE_P, "pause"},
               {SDL_SCANCODE_ESCAPE, "pause"},  {SDL_SCANCODE_C, "camera"},
               {SDL_SCANCODE_BACKSPACE, "back"}};
  for (auto k : cases) {
    c.keyDown(k.scancode);
    EXPECT_TRUE(in().key(k.key)) << k.key;
    EXPECT_TRUE(in().keyDown(k.key)) << k.key;
    c.keyUp(k.scancode);
    EXPECT_FALSE(in().key(k.key)) << k.key;
    in().endFrame();
  }
  c.keyDown(SDL_SCANCODE_Z);  // not bound
  EXPECT_FALSE(in().anyKey());
  EXPECT_TRUE(c.backPressed());
}

// Two keys (or a key and a pad button) on one game key: it stays held until both let go.
TEST_F(ControlsTest, AGameKeyStaysHeldWhileAnyOfItsKeysIs) {
  c.keyDown(SDL_SCANCODE_SPACE);
  c.padButton(Controls::PadA, true);
  c.keyDown(SDL_SCANCODE_SPACE, true);  // auto-repeat changes nothing
  c.keyUp(SDL_SCANCODE_SPACE);
  EXPECT_TRUE(in().key("brake"));
  c.padButton(Controls::PadA, false);
  EXPECT_FALSE(in().key("brake"));
  EXPECT_TRUE(in().keyUp("brake"));
  c.padAxis(Controls::AxisTriggerRight, 0.9f);
  EXPECT_TRUE(in().key("nitro_big"));
  c.releaseAll();
  EXPECT_FALSE(in().anyKey());
}

// Held steering keys tilt the phone gradually and let it fall back to level; the stick is the tilt.
TEST_F(ControlsTest, SteeringKeysEaseTheTilt) {
  c.keyDown(SDL_SCANCODE_LEFT);
  for (int i = 0; i < 8; ++i) c.update(1.0f / 64);  // 0.125 s
  EXPECT_NEAR(in().acceleration.x, -Controls::kTiltRate * 0.125f, 1e-4f);
  for (int i = 0; i < 60; ++i) c.update(1.0f / 60);
  EXPECT_FLOAT_EQ(in().acceleration.x, -1.0f);
  EXPECT_TRUE(in().key("left"));  // the same key is the left button of the button scheme
  c.keyUp(SDL_SCANCODE_LEFT);
  c.update(0.1f);
  EXPECT_NEAR(in().acceleration.x, -1.0f + Controls::kLevelRate * 0.1f, 1e-4f);
  c.update(1.0f);
  EXPECT_FLOAT_EQ(in().acceleration.x, 0.0f);
  // Both sides held: level.
  c.keyDown(SDL_SCANCODE_LEFT);
  c.keyDown(SDL_SCANCODE_D);
  c.update(1.0f);
  EXPECT_FLOAT_EQ(in().acceleration.x, 0.0f);
  c.releaseAll();

  c.padAxis(Controls::AxisLeftX, 0.1f);  // inside the dead zone
  c.update(0.01f);
  EXPECT_FLOAT_EQ(in().acceleration.x, 0.0f);
  c.padAxis(Controls::AxisLeftX, 0.6f);
  c.update(0.01f);
  EXPECT_FLOAT_EQ(in().acceleration.x, 0.6f);
  EXPECT_TRUE(in().key("right"));
  c.padAxis(Controls::AxisLeftX, 0.4f);  // still past the let-go point
  EXPECT_TRUE(in().key("right"));
  c.padAxis(Controls::AxisLeftX, 0.2f);
  EXPECT_FALSE(in().key("right"));
}

TEST_F(ControlsTest, PointersAreTouches) {
  c.pointerDown(Controls::kMousePointer, {100, 50});
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Began);
  c.pointerMove(Controls::kMousePointer, {110, 55});
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Began);  // still the frame it began
  EXPECT_EQ(in().touches[0].delta, (Vec2{10, 5}));
  in().endFrame();
  c.pointerMove(Controls::kMousePointer, {120, 55});
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Moved);
  c.pointerDown(2, {300, 300});
  EXPECT_EQ(in().touchCount(), 2);
  c.pointerUp(Controls::kMousePointer, {120, 55});
  EXPECT_EQ(in().touches[0].phase, TouchPhase::Ended);
  in().endFrame();
  EXPECT_EQ(in().touchCount(), 1);
  c.pointerMove(7, {1, 1});  // a finger that never came down
  EXPECT_EQ(in().touchCount(), 1);
}

TEST(ControlsMap, EveryBoundKeyIsListed) {
  for (const char* k : {"left", "right", "brake", "nitro_small", "nitro_big", "pause", "camera", "back"}) {
    bool listed = false;
    for (const auto& b : Controls::bindings()) listed = listed || b.gameKey == k;
    EXPECT_TRUE(listed) << k;
  }
}

}  // namespace
}  // namespace tx::gl
