/*
 * Drives the shared Input object by hand and checks how long presses, releases and touches stay
 * visible. Input changes are made between frames; endFrame() then ends the one-frame edges, called
 * either directly or by a full engine frame. The object outlives each test, so the fixture's
 * engine reset is what returns it to idle.
 */
#include "engine/input/Input.h"
#include "tests/engine/core/CoreTestSupport.h"

using namespace coretest;

namespace {

class InputTest : public CoreTest {
 protected:
  tx::Input& in = tx::Input::get();
};

TEST_F(InputTest, KeyEdgesLastOneFrame) {
  in.pressKey("Space");
  EXPECT_TRUE(in.key("Space"));
  EXPECT_TRUE(in.keyDown("Space"));
  EXPECT_FALSE(in.keyUp("Space"));
  EXPECT_TRUE(in.anyKey());
  // No engine frame runs in this test, so the edges must be cleared by hand.
  in.endFrame();
  EXPECT_TRUE(in.key("Space"));
  EXPECT_FALSE(in.keyDown("Space"));
  in.pressKey("Space");  // a repeat while held is no new press
  EXPECT_FALSE(in.keyDown("Space"));
  in.releaseKey("Space");
  EXPECT_FALSE(in.key("Space"));
  EXPECT_TRUE(in.keyUp("Space"));
  in.endFrame();
  EXPECT_FALSE(in.keyUp("Space"));
  in.releaseKey("Space");  // releasing a key that is up is no edge
  EXPECT_FALSE(in.keyUp("Space"));

  // A tap inside one frame shows both edges in that frame.
  in.pressKey("N");
  in.releaseKey("N");
  EXPECT_TRUE(in.keyDown("N"));
  EXPECT_TRUE(in.keyUp("N"));
  EXPECT_FALSE(in.key("N"));
  EXPECT_FALSE(in.anyKey());
}

TEST_F(InputTest, TheFrameSeesThePressAndClearsItAfterwards) {
  std::vector<bool> downInFrame;
  loadNow("S", [&](tx::Scene& s) {
    s.createObject("O")->addComponent<Probe>()->atFrame = [&](Probe&) {
      downInFrame.push_back(tx::Input::get().keyDown("Left"));
    };
  });
  in.pressKey("Left");
  frame();
  frame();
  // The first false comes from the frame that loadNow() runs before the press. The press shows in
  // the next frame and is gone in the one after, though the key is still held.
  EXPECT_EQ(downInFrame, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(in.key("Left"));
}

TEST_F(InputTest, TouchesMoveOnToStationaryAndEndedOnesGo) {
  in.touches.push_back({1, {10, 20}, {0, 0}, tx::TouchPhase::Began});
  in.touches.push_back({2, {30, 40}, {5, 0}, tx::TouchPhase::Moved});
  in.touches.push_back({3, {50, 60}, {0, 0}, tx::TouchPhase::Ended});
  EXPECT_EQ(in.touchCount(), 3);
  // The ended touch is removed, while the other two keep their order and positions; the moved one
  // also loses its delta of (5, 0).
  in.endFrame();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touches[0].phase, tx::TouchPhase::Stationary);
  EXPECT_EQ(in.touches[1].phase, tx::TouchPhase::Stationary);
  EXPECT_EQ(in.touches[1].delta, tx::Vec2(0, 0));
  EXPECT_EQ(in.touches[1].position, tx::Vec2(30, 40));

  in.acceleration = {0.5f, -1, 0};
  tx::Engine::reset();
  EXPECT_EQ(in.touchCount(), 0) << "a fresh engine starts with idle input";
  EXPECT_EQ(in.acceleration, tx::Vec3());
}

}  // namespace
