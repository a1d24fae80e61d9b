// The garage's showroom cameras: the orbit camera, the touch surface and its idle fly-around, the scripted
// shots with their fades, and the swipe turntable.
#include <gtest/gtest.h>

#include <cmath>

#include "content/ui/Widgets.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/vehicles/ShowroomCameras.h"

namespace {

// A power of two, so frame times add up without rounding: 64 frames are exactly one second, and
// checks right at a time limit hold to the frame.
constexpr float kDt = 1.0f / 64.0f;

// Builds a small showroom through the engine's own scene loading, with the orbit camera shown and
// the scripted camera hidden, and reaches the components through pointers that build fills in. The
// counters record the fly-around's start and end events.
class ShowroomCameras : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::EventSystem::get().install();
    tx::Input::get().reset();
    tx::engine().registerScene("Showroom", [this](tx::Scene& s) { build(s); });
    tx::engine().loadScene("Showroom");
    // One frame lets the components start, so the tests find the orbit's angles and position
    // already set.
    step();
  }
  void TearDown() override {
    // Event system and input are reached apart from the engine, so they are cleared too; a finger
    // or touch left over would reach into the next test.
    tx::EventSystem::get().clear();
    tx::Input::get().reset();
    tx::Engine::reset();
  }

  void build(tx::Scene& s) {
    tx::SceneObject* target = s.createObject("Target");
    target->transform().setPosition({0, 0.5f, 0});
    tx::SceneObject* cam = s.createObject("Cam");
    cam->transform().setRotation(tx::Quat::euler(12, 145, 0));
    cam->addComponent<tx::Camera>();
    orbit = cam->addComponent<CameraRotate>();
    orbit->targetObject = target;
    // minDistance is also the current distance: the wheel moves it between zoomNear and
    // maxDistance.
    orbit->minDistance = 6;
    orbit->zoomNear = 4;
    orbit->maxDistance = 9;

    tx::SceneObject* attractObj = s.createObject("Attract");
    attractObj->addComponent<tx::Camera>();
    attract = attractObj->addComponent<CameraMove>();
    attract->currentCamera = attractObj;
    for (int i = 0; i < 2; ++i) {
      CameraMovePosition shot;
      shot.startPos = s.createObject("Start" + std::to_string(i));
      shot.endPos = s.createObject("End" + std::to_string(i));
      // Both shots run 8 m along x and differ in z, and a speed of 0.5 makes each last 4 s.
      shot.startPos->transform().setPosition({4, 1, static_cast<float>(i)});
      shot.endPos->transform().setPosition({-4, 1, static_cast<float>(i)});
      shot.t = 0.5f;
      attract->points.push_back(shot);
    }
    tx::SceneObject* fade = widgets::canvas(s, "Fade", 5);
    // As a child of the scripted camera's object, the fade is shown and hidden together with it.
    fade->transform().setParent(&attractObj->transform(), false);
    tx::SceneObject* overlay = widgets::panel(*fade, "Overlay", tx::Color::black());
    // The black overlay must not take touches meant for the drag surface.
    overlay->getComponent<tx::Image>()->raycastTarget = false;
    attract->mat = overlay->getComponent<tx::Image>();
    attractObj->setActive(false);

    tx::SceneObject* canvas = widgets::canvas(s, "UI", 10);
    tx::SceneObject* surface = widgets::panel(*canvas, "Surface", {0, 0, 0, 0});
    drag = surface->addComponent<DragCamera>();
    drag->cr = orbit;
    drag->cm = attract;
    drag->WanderStarted.addListener([this] { ++started; });
    drag->WanderEnded.addListener([this] { ++ended; });
  }

  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kDt);
  }
  // Rounds to the nearest frame: 7.9 s is 505.6 frames and runs 506.
  static void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }
  static tx::Vec2 centre() { return tx::Screen::get().size() * 0.5f; }
  bool orbitShown() const { return orbit->object().activeInHierarchy(); }
  bool attractShown() const { return attract->object().activeInHierarchy(); }

  CameraRotate* orbit = nullptr;
  CameraMove* attract = nullptr;
  DragCamera* drag = nullptr;
  int started = 0, ended = 0;
};

TEST_F(ShowroomCameras, TheOrbitStartsFromTheCamerasOwnAngles) {
  // A camera turned 145 degrees and pitched 12 down reads those angles back, and stays put on the orbit.
  EXPECT_NEAR(orbit->xDeg, 145, 0.01f);
  EXPECT_NEAR(orbit->yDeg, 12, 0.01f);
  // Measured from the target at 0.5 m height: a pitch of 12 degrees at a distance of 6 puts the
  // camera about 1.25 m above it.
  tx::Vec3 toCamera = orbit->transform().position() - tx::Vec3{0, 0.5f, 0};
  EXPECT_NEAR(toCamera.length(), 6, 1e-3f);
  EXPECT_GT(toCamera.y, 0);  // looking down at the car
}

// The orbit turns 0.4 degrees a pixel. Positions are absolute, so the five moves are 20 pixels
// each, 8 degrees a move, and the release at the last position adds nothing.
TEST_F(ShowroomCameras, ADragOfAHundredPixelsTurnsFortyDegrees) {
  const float before = orbit->xDeg;
  tx::Vec2 p = centre();
  tx::EventSystem::get().pointerDown(0, p);
  step();
  EXPECT_TRUE(orbit->drag);
  for (int i = 1; i <= 5; ++i) {
    tx::EventSystem::get().pointerMove(0, p + tx::Vec2{20.0f * static_cast<float>(i), 0});
    step();
    EXPECT_EQ(drag->time, 0);
  }
  tx::EventSystem::get().pointerUp(0, p + tx::Vec2{100, 0});
  step();
  EXPECT_FALSE(orbit->drag);
  EXPECT_NEAR(orbit->xDeg - before, 40, 1e-3f);
}

// A negative vertical drag raises the pitch. Both drags go far past the range, so only the clamp
// can leave exactly 80 and -80.
TEST_F(ShowroomCameras, PitchStopsAtTheLimits) {
  orbit->Drag(0, -10000);
  EXPECT_FLOAT_EQ(orbit->yDeg, 80);
  orbit->Drag(0, 30000);
  EXPECT_FLOAT_EQ(orbit->yDeg, -80);
}

// Only angles beyond a full turn are wrapped: -370 becomes -10, while 100 is left as it is and
// then cut to 80.
TEST_F(ShowroomCameras, ClampAngleWrapsOnceThenClamps) {
  struct Case {
    float in, out;
  };
  for (const Case c : {Case{-370, -10}, Case{370, 10}, Case{100, 80}, Case{-100, -80}, Case{45, 45}})
    EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(c.in, -80, 80), c.out) << c.in;
}

TEST_F(ShowroomCameras, AfterASecondAloneTheOrbitTurnsByItselfSlowlySpeedingUp) {
  orbit->Drag(0, 0);  // the idle time starts now
  float x = orbit->xDeg;
  step(64);  // one second: still
  EXPECT_FLOAT_EQ(orbit->xDeg, x);
  // The speeding up is shown by two windows of 8 frames, a second apart: the later one must cover
  // more degrees.
  step(8);
  const float early = orbit->xDeg - x;
  EXPECT_GT(early, 0);
  x = orbit->xDeg;
  step(64);
  const float before = orbit->xDeg;
  step(8);
  EXPECT_GT(orbit->xDeg - before, early);
  EXPECT_GT(before, x);
}

// One notch brings the camera 0.4 m closer. At that rate 50 notches would be 20 m, far past either
// end, so the distance stops at 4 and at 9.
TEST_F(ShowroomCameras, TheWheelZoomsWithinTheLimits) {
  tx::Input::get().scrollDelta = 1;
  step();
  EXPECT_NEAR(orbit->minDistance, 6 - 0.4f, 1e-4f);
  tx::Input::get().scrollDelta = 50;
  step();
  EXPECT_FLOAT_EQ(orbit->minDistance, 4);
  tx::Input::get().scrollDelta = -50;
  step();
  EXPECT_FLOAT_EQ(orbit->minDistance, 9);
  EXPECT_NEAR((orbit->transform().position() - tx::Vec3{0, 0.5f, 0}).length(), 9, 1e-3f);
}

TEST_F(ShowroomCameras, EightSecondsAloneStartTheFlyAround) {
  // The frame run in SetUp has already counted as idle, so the time is put back to get exact
  // limits.
  drag->time = 0;
  run(8.0f);
  EXPECT_FALSE(drag->wander);
  // Exactly 8 s is not enough; the time has to go past it, which the next frame does. The opening
  // fade then loses one frame's time per frame and is over after one second.
  step();
  EXPECT_TRUE(drag->wander);
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(orbitShown());
  EXPECT_TRUE(attractShown());
  EXPECT_FLOAT_EQ(attract->OverlayAlpha(), 1.0f);  // black, then the opening fade
  step();
  EXPECT_FLOAT_EQ(attract->OverlayAlpha(), 1.0f - kDt);
  run(1.0f);
  EXPECT_FLOAT_EQ(attract->OverlayAlpha(), 0);
}

TEST_F(ShowroomCameras, HoldingAFingerDownKeepsTheIdleTimeAtZero) {
  tx::EventSystem::get().pointerDown(0, centre());
  run(10);
  EXPECT_EQ(drag->time, 0);
  EXPECT_FALSE(drag->wander);
  tx::EventSystem::get().pointerUp(0, centre());
  run(7.9f);
  EXPECT_FALSE(drag->wander);
  run(0.2f);
  EXPECT_TRUE(drag->wander);
}

// Allowing it again restarts the idle time; otherwise the 20 s waited would start the fly-around
// at once.
TEST_F(ShowroomCameras, WhileWanderingIsNotAllowedTheFlyAroundNeverStarts) {
  drag->SetCanWander(false);
  run(20);
  EXPECT_FALSE(drag->wander);
  drag->SetCanWander(true);
  EXPECT_EQ(drag->time, 0);
}

TEST_F(ShowroomCameras, ATouchDuringTheFlyAroundDimsToHalfThenBringsTheOrbitBack) {
  run(8.1f);
  ASSERT_TRUE(drag->wander);
  run(1.5f);  // past the opening fade
  tx::EventSystem::get().pointerDown(0, centre());
  step();
  // The wandering ends at the touch, but the orbit stays hidden until the picture has dimmed.
  EXPECT_FALSE(drag->wander);
  EXPECT_FALSE(orbitShown());
  float highest = 0;
  int frames = 0;
  // The overlay is read before each step, so the highest value is the last one seen ahead of the
  // switch. Half black in 0.25 s means a rate of 2 a second; the limit of 40 frames ends the loop
  // if the orbit never returns.
  while (!orbitShown() && frames < 40) {
    highest = std::max(highest, attract->OverlayAlpha());
    step();
    ++frames;
  }
  EXPECT_NEAR(static_cast<float>(frames) * kDt, 0.25f, 2 * kDt);
  EXPECT_LE(highest, 0.5f);
  EXPECT_GT(highest, 0.4f);
  EXPECT_FALSE(attractShown());
  EXPECT_EQ(ended, 1);
  tx::EventSystem::get().pointerUp(0, centre());
  step();
}

TEST_F(ShowroomCameras, AShotOfSpeedHalfLastsFourSecondsThenFadesToTheNext) {
  attract->PlayCameraAni();
  step();
  // The shot may already have moved a little: 8 m in 4 s is about 0.03 m a frame.
  EXPECT_NEAR((attract->transform().position() - tx::Vec3{4, 1, 0}).length(), 0, 0.1f);
  step(254);  // 255 frames: just under 4 s
  EXPECT_FALSE(attract->isChanging);
  EXPECT_EQ(attract->currentIndex, 0);
  // 257 frames are just over 4 s, so the change has begun. It takes half a second to black, where
  // the next shot takes over, and about as long to clear again.
  step(2);
  EXPECT_TRUE(attract->isChanging);
  run(0.5f);
  EXPECT_EQ(attract->currentIndex, 1);
  EXPECT_FALSE(attract->isChanging);
  EXPECT_GT(attract->OverlayAlpha(), 0.9f);
  run(0.52f);
  EXPECT_FLOAT_EQ(attract->OverlayAlpha(), 0);
  // The shots loop.
  run(4.0f);
  run(0.55f);
  EXPECT_EQ(attract->currentIndex, 0);
}

// Whoever waits for the callback to carry on would otherwise be stuck when no shot is playing.
TEST_F(ShowroomCameras, StoppingAnInactiveShotRunsTheCallbackAtOnce) {
  int runs = 0;
  attract->StopCameraAni([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

TEST_F(ShowroomCameras, TheSwipeTurntableTurnsByItselfAndFollowsAMovingFinger) {
  tx::SceneObject* rig = tx::engine().activeScene()->createObject("Rig");
  // The rig starts 5 m from the origin, so a turn round it must keep that distance.
  rig->transform().setPosition({0, 0, -5});
  auto* table = rig->addComponent<CarContainerRotate>();
  step(64);
  EXPECT_GT(table->x, 0);
  EXPECT_LT(table->x, 5 * 0.02f + 1e-4f);
  EXPECT_NEAR(rig->transform().position().length(), 5, 1e-3f);  // round the origin
  for (int i = 0; i < 64; ++i) {
    // The touch is set anew for each frame with the same position and a delta of 10 pixels, so
    // only the delta can drive the turn.
    tx::Input::get().touches = {{0, {100, 100}, {10, 0}, tx::TouchPhase::Moved}};
    step();
  }
  EXPECT_GT(table->x, 10);  // towards 2 x 5 x 2 = 20
  EXPECT_LE(table->x, 20);
}

}  // namespace
