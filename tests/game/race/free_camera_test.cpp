// The photo mode's free camera: the joystick, the drag area, the wheel, the camera they fly, and the
// photo panel that stops the race and gives it back.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "game/race/FreeCamera.h"
#include "game/race/GameView.h"
#include "game/race/JieTu.h"
#include "game/vehicles/Zelk_Camera.h"
#include "tests/game/ui/UiGameTest.h"

namespace {

using tx::Vec2;
using uitest::kDt;

class FreeCameraTest : public uitest::UiGameTest {
 protected:
  void TearDown() override {
    // The photo tests set the time scale to 0. It belongs to the engine's clock, not to the scene,
    // so it is put back here rather than left stopped for the next test.
    tx::clock().timeScale = 1.0f;
    UiGameTest::TearDown();
  }

  // Builds the event by hand for tests that call a handler directly, without the event system.
  static tx::PointerEventData at(Vec2 p) {
    tx::PointerEventData e;
    e.position = p;
    return e;
  }
  // The stick as the photo panel lays it out: a ring in a touch area, the knob centred in the ring.
  Joystick* joystick(tx::SceneObject& parent, Vec2 centre) {
    tx::RectTransform* ring = widget(parent, "JoystickBase", centre, {120, 120});
    tx::SceneObject* knob = ring->object().createChild("Knob");
    auto* rt = knob->addComponent<tx::RectTransform>();
    rt->setSizeDelta({56, 56});
    auto* joy = knob->addComponent<Joystick>();
    // The joystick sits on the knob and moves this rectangle; the ring around it is the knob's
    // parent.
    joy->selfTransform = rt;
    return joy;
  }
  // The component sits on the holder, and the rim below it is the picture that turns. The rim
  // carries the image, so presses sent through the event system land there.
  SteeringWheel* wheel(tx::SceneObject& parent, Vec2 centre) {
    tx::RectTransform* holder = widget(parent, "SteeringWheel", centre, {150, 150});
    tx::SceneObject* rim = holder->object().createChild("Wheel");
    rim->addComponent<tx::RectTransform>()->setSizeDelta({140, 140});
    rim->addComponent<tx::Image>();
    auto* w = holder->object().addComponent<SteeringWheel>();
    w->UI_Element = rim;
    return w;
  }
  // A yaw rig with the free camera below it.
  Move* freeCamera(tx::Vec3 at = {}) {
    tx::SceneObject* rig = scene().createObject("FreeCameraRig");
    rig->transform().setPosition(at);
    tx::SceneObject* lens = rig->createChild("FreeCamera");
    lens->addComponent<tx::Camera>();
    auto* move = lens->addComponent<Move>();
    move->moveSpeed = 0.2f;
    move->sensitivityR = 0.5f;
    return move;
  }
};

struct StickCase {
  Vec2 finger;  // from where the press began
  Vec2 axis;
};

class JoystickAxis : public FreeCameraTest, public ::testing::WithParamInterface<StickCase> {};

// Presses at the centre, drags by the case's offset and lets go. The axis is the offset divided by
// a travel of 50, and its length is held to 1. (30, 40) has length 50 and gives (0.6, 0.8); (-300,
// 400) has length 500 and keeps just its direction, (-0.6, 0.8).
TEST_P(JoystickAxis, TheKnobFollowsTheFingerWithinItsRadius) {
  const StickCase c = GetParam();
  const Vec2 centre{200, 200};
  Joystick* joy = joystick(*canvas(), centre);
  auto down = at(centre);
  joy->onPointerDown(down);
  EXPECT_TRUE(joy->isTouched);
  auto drag = at(centre + c.finger);
  joy->onDrag(drag);
  EXPECT_NEAR(joy->TouchedAxis().x, c.axis.x, 1e-5f);
  EXPECT_NEAR(joy->TouchedAxis().y, c.axis.y, 1e-5f);
  // The knob must be drawn where the axis says, so its offset from the ring's centre is the axis
  // times 50.
  EXPECT_NEAR(joy->selfTransform->anchoredPosition().x, c.axis.x * 50, 1e-3f);
  EXPECT_NEAR(joy->selfTransform->anchoredPosition().y, c.axis.y * 50, 1e-3f);

  auto up = at(centre + c.finger);
  joy->onPointerUp(up);
  // Release clears axis and knob together; a leftover axis would keep the camera flying.
  EXPECT_FALSE(joy->isTouched);
  EXPECT_EQ(joy->TouchedAxis(), Vec2{});
  EXPECT_EQ(joy->selfTransform->anchoredPosition(), Vec2{});
}

// The (0, 0) case has no direction, so it checks that holding the length does not divide by zero:
// a NaN would fail the comparison.
INSTANTIATE_TEST_SUITE_P(Fingers, JoystickAxis,
                         ::testing::Values(StickCase{{30, 40}, {0.6f, 0.8f}},      // inside: offset / radius
                                           StickCase{{-300, 400}, {-0.6f, 0.8f}},  // far out: held at the rim
                                           StickCase{{50, 0}, {1, 0}},             // on the rim
                                           StickCase{{0, 0}, {0, 0}}));

TEST_F(FreeCameraTest, TheStickAppearsUnderTheThumbAndGoesAwayWithIt) {
  tx::SceneObject* c = canvas();
  tx::RectTransform* area = widget(*c, "TouchMove", {213, 240}, {426, 480});
  area->object().addComponent<tx::Image>();
  auto* touch = area->object().addComponent<TouchMove>();
  touch->moveJoys = joystick(area->object(), {213, 240});
  touch->cameraMove = freeCamera({0, 1, 0});
  tx::SceneObject& ring = touch->moveJoys->transform().parent()->object();
  // Hidden before the first frame, so that the press itself has to bring the ring up.
  ring.setActive(false);
  step();
  ASSERT_EQ(TouchMove::Instance.get(), touch);

  // The press lands away from the ring's resting place at (213, 240). The ring jumps to the thumb,
  // so the axis starts at zero instead of at full tilt.
  tx::EventSystem::get().pointerDown(0, {100, 120});
  step();
  EXPECT_TRUE(touch->isDown);
  EXPECT_TRUE(ring.activeSelf());
  EXPECT_EQ(tx::screenCenter(*ring.getComponent<tx::RectTransform>()), (Vec2{100, 120}));
  EXPECT_EQ(touch->moveJoys->TouchedAxis(), Vec2{});

  // 100 up is twice the knob's travel, so the axis stops at 1.
  tx::EventSystem::get().pointerMove(0, {100, 220});
  step();
  EXPECT_NEAR(touch->moveJoys->TouchedAxis().y, 1.0f, 1e-5f);

  tx::EventSystem::get().pointerUp(0, {100, 220});
  step();
  EXPECT_FALSE(touch->isDown);
  EXPECT_FALSE(ring.activeSelf());
  EXPECT_EQ(touch->moveJoys->TouchedAxis(), Vec2{});
}

// Close to the hub a tiny movement swings the angle a long way, so drags there are ignored. The
// four points lie between 10 and about 19.8 from the centre and run round it, yet the angle stays
// 0.
TEST_F(FreeCameraTest, TheWheelHoldsStillNearItsHub) {
  const Vec2 centre{400, 240};
  SteeringWheel* w = wheel(*canvas(), centre);
  step();
  w->PressEvent(at(centre + Vec2{0, 10}));
  for (Vec2 p : {Vec2{10, 0}, Vec2{0, -15}, Vec2{-14, 14}, Vec2{19, 5}}) {
    w->DragEvent(at(centre + p));
    EXPECT_EQ(w->GetAngle(), 0.0f) << p.x << "," << p.y;
  }
}

TEST_F(FreeCameraTest, TheWheelTurnsWithTheFingerUpToItsLockAndReturnsAt200DegreesASecond) {
  const Vec2 centre{400, 240};
  SteeringWheel* w = wheel(*canvas(), centre);
  step();
  // The wheel has worked out its centre during the first frame. The angles below are measured from
  // that point, so a wrong centre would spoil them all.
  ASSERT_EQ(w->centerPoint, centre);
  // Through the wheel image's own handlers: from the top round to the right is a quarter turn.
  tx::EventSystem::get().pointerDown(0, centre + Vec2{0, 60});
  step();
  EXPECT_TRUE(w->wheelBeingHeld);
  tx::EventSystem::get().pointerMove(0, centre + Vec2{60, 0});
  step();
  EXPECT_NEAR(w->GetAngle(), 90.0f, 1e-3f);
  // The return to the centre waits for the release; otherwise half a second would have taken off
  // the whole 90 degrees.
  run(0.5f);
  EXPECT_NEAR(w->GetAngle(), 90.0f, 1e-3f) << "held, it stays";
  // On round past the bottom and up the left: held at the lock.
  tx::EventSystem::get().pointerMove(0, centre + Vec2{1, -60});
  step();
  tx::EventSystem::get().pointerMove(0, centre + Vec2{-60, 0});
  step();
  EXPECT_EQ(w->GetAngle(), 200.0f);
  // The picture turns by the negative angle, since a positive z rotation is anticlockwise. Both
  // sides pass through deltaAngle because Euler angles wrap: -200 and 160 are the same turn.
  EXPECT_NEAR(tx::deltaAngle(0, w->UI_Element->transform().localEulerAngles().z), -tx::deltaAngle(0, 200),
              1e-3f);

  tx::EventSystem::get().pointerUp(0, centre + Vec2{-60, 0});
  step();
  EXPECT_FALSE(w->wheelBeingHeld);
  // Read after the frame that handled the release, as the wheel may already have started back in
  // it. A quarter of a second at 200 degrees a second then takes off 50.
  const float released = w->GetAngle();
  run(0.25f);
  EXPECT_NEAR(w->GetAngle(), released - 50.0f, 1e-3f);
  // At most 150 degrees are left and a whole second could cover 200, so this also checks that the
  // return does not overshoot to the other side.
  run(1.0f);
  EXPECT_EQ(w->GetAngle(), 0.0f) << "stops at the centre, not past it";
  EXPECT_EQ(w->UI_Element->transform().localRotation(), tx::Quat::identity());
}

// Anticlockwise angles are negative, and the return has to add to them: -90 plus 50 in a quarter
// of a second gives -40. The handlers are called directly, so no frame passes between the release
// and the run.
TEST_F(FreeCameraTest, TheWheelTurnsTheOtherWayAnticlockwise) {
  const Vec2 centre{400, 240};
  SteeringWheel* w = wheel(*canvas(), centre);
  step();
  w->PressEvent(at(centre + Vec2{0, 60}));
  w->DragEvent(at(centre + Vec2{-60, 0}));
  EXPECT_NEAR(w->GetAngle(), -90.0f, 1e-3f);
  w->ReleaseEvent(at(centre + Vec2{-60, 0}));
  run(0.25f);
  EXPECT_NEAR(w->GetAngle(), -40.0f, 1e-3f);
}

TEST_F(FreeCameraTest, DraggingTurnsTheRigAndTiltsTheCamera) {
  Move* move = freeCamera({0, 2, 0});
  step();  // before its first frame it leaves the rig
  EXPECT_EQ(move->transform().parent(), nullptr);
  // Hangs the camera back under the rig for the length of the drag, so that turning the rig
  // carries the camera with it.
  move->Down();
  ASSERT_EQ(move->transform().parent(), &move->parent->transform());
  // With a sensitivity of 0.5, 40 across gives 20 degrees of yaw on the rig and -20 up gives a
  // rotationY of -10. The camera's own x angle has the opposite sign, as a positive x turn looks
  // down.
  move->Drag(40, -20);
  EXPECT_NEAR(move->parent->transform().localEulerAngles().y, 20.0f, 1e-3f);
  EXPECT_NEAR(move->rotationY, -10.0f, 1e-4f);
  EXPECT_NEAR(move->transform().localEulerAngles().x, 10.0f, 1e-3f) << "a drag down looks down";
  move->Up();
  EXPECT_EQ(move->transform().parent(), nullptr);
  // The rig has to stand where the camera is, or the next drag would swing the camera around a
  // distant point instead of turning it on the spot.
  EXPECT_EQ(move->parent->transform().position(), move->transform().position());
}

TEST_F(FreeCameraTest, TheHeldStickFliesTheCameraOnRealTimeWhileTheRaceStandsStill) {
  tx::SceneObject* c = canvas();
  auto* touch = widget(*c, "TouchMove", {213, 240}, {426, 480})->object().addComponent<TouchMove>();
  touch->moveJoys = joystick(touch->object(), {213, 240});
  Move* move = freeCamera({0, 2, 0});
  touch->cameraMove = move;
  SteeringWheel* w = wheel(*c, {700, 100});
  move->steer = w;
  step();
  // The controls are set by hand instead of by pointer. Marking the wheel as held keeps it at 30
  // degrees, as a free wheel would run back to zero during the second of flight.
  w->wheelBeingHeld = true;
  w->wheelAngle = 30;
  touch->isDown = true;
  // This is the knob's raw offset of up to 50, not the 0 to 1 value that TouchedAxis returns. The
  // expected speed comes from this raw figure.
  touch->moveJoys->touchedAxis = {0, 50};  // full stick forward
  // With game time stopped, a scaled frame time would be zero and the camera would not move.
  tx::clock().timeScale = 0.0f;
  const tx::Vec3 from = move->transform().position();
  run(1.0f);
  // 0.2 x 50 metres a second, along where it looks.
  EXPECT_NEAR(tx::Vec3::distance(move->transform().position(), from + tx::Vec3{0, 0, 10}), 0.0f, 1e-3f);
  EXPECT_NEAR(move->transform().localEulerAngles().z, 30.0f, 1e-3f) << "the wheel rolls it";
  // The stick's offset is left at full, so it is isDown alone that stops the camera here.
  touch->isDown = false;
  const tx::Vec3 stopped = move->transform().position();
  step();
  EXPECT_EQ(move->transform().position(), stopped);
}

// The photo panel, made from its template by the HUD's photo button as in a race.
class PhotoModeTest : public FreeCameraTest {
 protected:
  // Builds the race side that photo mode has to switch off and later restore: the camera rig, a
  // label registered with it and the race canvas with the HUD.
  void SetUp() override {
    FreeCameraTest::SetUp();
    tx::SceneObject* rigObj = scene().createObject("RaceCamera");
    race = rigObj->addComponent<Zelk_Camera>();
    tx::SceneObject* pivot = rigObj->createChild("Pivot");
    race->cam = pivot->createChild("Camera")->addComponent<tx::Camera>();
    race->pivot = pivot;
    // A position and a tilted, turned view well away from the defaults, so that a free camera that
    // failed to copy them would be noticed.
    rigObj->transform().setPosition({10, 3, -20});
    rigObj->transform().setRotation(tx::Quat::euler(12, 75, 0));
    label = scene().createObject("Info");
    race->RegisterLookAtMeTran(*label);

    raceUi = canvas();
    raceUi->name = "RaceCanvas";
    hud = raceUi->createChild("GameView")->addComponent<GameView>();
    // The HUD holds the template and makes the panel from it when the photo button is pressed.
    hud->JieTu = photoTemplate();
    step();
  }

  // The panel's template: its canvas, the continue button and the free camera rig (off until placed).
  static tx::SceneObject* photoTemplate() {
    // Built in the template scene, so a search of the race scene for "PhotoTemplate" finds the
    // copy made by the button and not the template.
    tx::Scene& store = tx::engine().templateScene();
    tx::SceneObject* root = store.createObject("PhotoTemplate");
    root->addComponent<tx::RectTransform>();
    root->addComponent<tx::Canvas>();
    auto* panel = root->addComponent<JieTu>();
    tx::SceneObject* go = root->createChild("btnContinue");
    go->addComponent<tx::RectTransform>()->setSizeDelta({150, 48});
    go->addComponent<tx::Image>();
    panel->btnContinue = go->addComponent<tx::Button>();
    tx::SceneObject* rig = root->createChild("FreeCameraRig");
    tx::SceneObject* lens = rig->createChild("FreeCamera");
    lens->addComponent<tx::Camera>();
    panel->move = lens->addComponent<Move>();
    panel->parent = rig;
    rig->setActive(false);
    return root;
  }

  Zelk_Camera* race = nullptr;
  tx::SceneObject* label = nullptr;
  tx::SceneObject* raceUi = nullptr;
  GameView* hud = nullptr;
};

TEST_F(PhotoModeTest, ThePhotoButtonStopsTheRaceAndTheFreeCameraStartsFromTheRaceView) {
  hud->OnBtnScreenShot();
  EXPECT_EQ(tx::clock().timeScale, 0.0f);
  EXPECT_FALSE(raceUi->activeSelf());
  EXPECT_FALSE(race->object().activeSelf());
  EXPECT_FALSE(label->activeSelf());
  tx::SceneObject* photo = scene().find("PhotoTemplate");
  ASSERT_NE(photo, nullptr);
  JieTu* panel = photo->getComponent<JieTu>();
  ASSERT_TRUE(panel->parent);
  // The rig is moved out of the panel to the top of the scene, so its position no longer depends
  // on the canvas.
  EXPECT_EQ(panel->parent->transform().parent(), nullptr);
  EXPECT_NEAR(tx::Vec3::distance(panel->parent->transform().position(), {10, 3, -20}), 0.0f, 1e-4f);

  // The rig starts switched off; by the end of this frame it is on and facing the race camera's
  // way.
  step();
  EXPECT_TRUE(panel->parent->activeSelf());
  Move* move = panel->move.get();
  ASSERT_NE(move, nullptr);
  const tx::Vec3 look = move->transform().forward();
  const tx::Vec3 raceLook = race->transform().forward();
  // Both are unit vectors, so a dot product of 1 means the same direction, including the 12
  // degrees of downward tilt.
  EXPECT_NEAR(look.dot(raceLook), 1.0f, 1e-4f) << "looking where the race camera looked";
}

TEST_F(PhotoModeTest, ContinueGivesTheRaceBackItsCameraLabelsInterfaceAndClock) {
  hud->OnBtnScreenShot();
  step();
  tx::SceneObject* photo = scene().find("PhotoTemplate");
  ASSERT_NE(photo, nullptr);
  JieTu* panel = photo->getComponent<JieTu>();
  // These references turn empty once their objects are destroyed, where plain pointers would
  // dangle. Three are needed because the rig leaves the panel and the camera leaves the rig, so
  // destroying one does not take the others with it.
  tx::Ref<tx::SceneObject> rig = panel->parent;
  tx::Ref<tx::SceneObject> lens = &panel->move->object();
  tx::Ref<tx::SceneObject> root = photo;

  panel->btnContinue->onClick.invoke();
  EXPECT_EQ(tx::clock().timeScale, 1.0f);
  EXPECT_TRUE(raceUi->activeSelf());
  EXPECT_TRUE(race->object().activeSelf());
  EXPECT_TRUE(label->activeSelf());
  // Lets the destruction take effect before the references are read.
  step();
  EXPECT_FALSE(root);
  EXPECT_FALSE(rig);
  EXPECT_FALSE(lens);
  // The race camera was switched off and on again, and must still be the one registered as the
  // current instance.
  EXPECT_EQ(Zelk_Camera::Instance.get(), race);
}

}  // namespace
