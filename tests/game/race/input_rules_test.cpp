// The driving input's per-frame rules, the brake's two kinds, the scheme switch and the game keys.
#include <cmath>

#include "engine/render/KeyMap.h"
#include "game/race/GameView.h"
#include "tests/game/race/hud_fixture.h"

namespace hudtest {
namespace {

class Input : public HudTest {
 protected:
  // Scheme 1 steers with the left and right buttons and scheme 0 with the device's tilt.
  void buttons() { input->SwitchController(1); }
  void tilt() { input->SwitchController(0); }
};

// ---- steering ----

struct SteerCase {
  // Shown in the failure message only. The generated test names use the index instead, since these
  // descriptions contain spaces and colons, which test names may not.
  const char* name;
  bool left, right;
  int frames;
  float start, expected;
};

// Runs one test body over a table of starting positions and held buttons.
class SteerButtons : public Input, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteerButtons, MovesAtTwoPerSecondWithinItsSideOrDecaysTowardsZero) {
  const SteerCase& c = GetParam();
  buttons();
  car->steerInput = c.start;
  input->left = c.left;
  input->right = c.right;
  step(c.frames);
  EXPECT_NEAR(car->steerInput, c.expected, 1e-5f) << c.name;
}

// Decay: each frame multiplies by (1 - 5 d) = 59/64.
const float kDecay = 1.0f - 5.0f * kDt;

// At two per second a frame moves the wheel by 2/64 = 0.03125, so 16 frames give 0.5, and 64
// frames would give 2 but stop at 1. With both buttons held, left first takes 0.2 to 0, then right
// adds 0.03125. In the other order the frame would end at 0, so this case fixes the order.
INSTANTIATE_TEST_SUITE_P(
    Table, SteerButtons,
    ::testing::Values(SteerCase{"a quarter second of left", true, false, 16, 0.0f, -0.5f},
                      SteerCase{"left holds at full lock", true, false, 64, 0.0f, -1.0f},
                      SteerCase{"right from the left side jumps to straight", false, true, 1, -0.6f, 0.0f},
                      SteerCase{"left from the right side jumps to straight", true, false, 1, 0.6f, 0.0f},
                      SteerCase{"both: left then right", true, true, 1, 0.2f, 2.0f * kDt},
                      SteerCase{"released: one frame of decay", false, false, 1, -0.5f, -0.5f * kDecay},
                      SteerCase{"released: two frames of decay", false, false, 2, -0.5f,
                                -0.5f * kDecay* kDecay}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Input, TiltSteersWithTheSidewaysAccelerationTimesTheGain) {
  tilt();
  tx::Input::get().acceleration = {0.3f, 0.0f, -0.95f};
  input->left = true;  // the buttons do nothing in this scheme
  step();
  EXPECT_FLOAT_EQ(car->steerInput, 0.3f);
  // The gain multiplies the reading: 0.3 * 2.5 = 0.75, and further down -0.1 * 2.5 = -0.25.
  input->accelSmooth = 2.5f;
  step();
  EXPECT_FLOAT_EQ(car->steerInput, 0.75f);
  // It follows the device even while the game's clock stands still.
  tx::clock().timeScale = 0.0f;
  tx::Input::get().acceleration.x = -0.1f;
  step();
  EXPECT_FLOAT_EQ(car->steerInput, -0.25f);
}

TEST_F(Input, SwitchControllerShowsOneGroupAndAnyOtherValueSteersNothing) {
  tx::SceneObject* a = scene().createObject("AControll");
  tx::SceneObject* g = scene().createObject("GControll");
  input->aControll = a;
  input->gControll = g;
  input->SwitchController(1);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_FALSE(g->activeSelf());
  EXPECT_TRUE(input->arrowInput);
  EXPECT_FALSE(input->accelInput);
  input->SwitchController(0);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(g->activeSelf());
  EXPECT_TRUE(input->accelInput);
  EXPECT_FALSE(input->arrowInput);

  // Any other value shows the same group as 0 but switches both ways of steering off.
  input->SwitchController(2);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(g->activeSelf());
  EXPECT_FALSE(input->accelInput);
  EXPECT_FALSE(input->arrowInput);
  car->steerInput = 0.4f;
  tx::Input::get().acceleration.x = -0.8f;
  input->left = true;
  // Tilt would have written a negative value and the left button would have jumped to 0, so an
  // unchanged 0.4 shows that neither acted.
  step(4);
  EXPECT_FLOAT_EQ(car->steerInput, 0.4f);
}

// ---- brake ----

TEST_F(Input, BrakeAtFiftyStraightBrakesFullyAndWhileSteeringOnlyTightensTheTurn) {
  // Above 40 km/h the steering decides which brake a press gives: the full brake when straight,
  // the drift brake when turning. Each raises its own flag, inputDownBrake for the drift, and
  // never both.
  car->CurrentSpeed = 50.0f;
  car->steerInput = 0.0f;
  input->Brake(true);
  EXPECT_TRUE(input->brake);
  EXPECT_FALSE(input->inputDownBrake);
  EXPECT_FLOAT_EQ(car->brakeInput, 1.0f);
  input->Brake(false);

  car->steerInput = 0.3f;
  // Starts at the normal lock, so the 60 below must come from the press.
  car->highspeedsteerAngle = 20.0f;
  input->Brake(true);
  EXPECT_TRUE(input->inputDownBrake);
  EXPECT_FALSE(input->brake);
  EXPECT_FLOAT_EQ(car->brakeInput, 0.0f);
  EXPECT_FLOAT_EQ(car->highspeedsteerAngle, 60.0f);
  EXPECT_FLOAT_EQ(car->brakeTorque, 1000.0f);
  EXPECT_FLOAT_EQ(input->accelSmooth, 2.5f);
  EXPECT_FLOAT_EQ(camera->targetMaxRotationDamping, 3.0f);
  // While the drift brake is held the steering lock stays open.
  step(8);
  // Without the held drift brake, eight frames at 15 per second would have closed it to 58.125.
  EXPECT_FLOAT_EQ(car->highspeedsteerAngle, 60.0f);
}

// The cases sit on the limits: a speed of exactly 40 still brakes normally, while steering of
// exactly 0.05 already drifts, to either side.
TEST_F(Input, TheDriftBrakeNeedsMoreThanFortyAndAtLeastAHairOfSteering) {
  struct Case {
    float speed, steer;
    bool drift;
  };
  for (Case c : {Case{40.0f, 0.5f, false}, Case{40.5f, 0.5f, true}, Case{80.0f, 0.049f, false},
                 Case{80.0f, -0.05f, true}}) {
    car->CurrentSpeed = c.speed;
    car->steerInput = c.steer;
    input->Brake(true);
    EXPECT_EQ(input->inputDownBrake, c.drift) << c.speed << " km/h, steering " << c.steer;
    EXPECT_EQ(input->brake, !c.drift) << c.speed << " km/h, steering " << c.steer;
    // Both flags must be down again before the next case presses.
    input->Brake(false);
  }
}

// The drift brake changes several values on the car, the input and the camera. Release has to put
// back each of them, and the handling too, even though the car entered its drift handling by
// itself in between.
TEST_F(Input, ReleaseRestoresTorqueGainThrottleRampCameraAndRacingHandling) {
  car->CurrentSpeed = 90.0f;
  car->steerInput = -0.5f;
  input->Brake(true);
  car->SetDrift();  // the car slid into its drift handling meanwhile
  input->Brake(false);
  EXPECT_FALSE(input->inputDownBrake);
  EXPECT_FALSE(input->brake);
  EXPECT_TRUE(input->gas);
  EXPECT_FLOAT_EQ(car->brakeInput, 0.0f);
  EXPECT_FLOAT_EQ(car->brakeTorque, car->initialBrakeTorque);
  EXPECT_FLOAT_EQ(input->accelSmooth, 1.0f);
  EXPECT_FLOAT_EQ(camera->targetMaxRotationDamping, 8.0f);
  EXPECT_EQ(car->behaviorType, BehaviorType::Racing);
}

TEST_F(Input, HeldBrakeAtTwentyRampsUpAtFivePerSecondThenTheThrottleComesBackAtThree) {
  car->CurrentSpeed = 20.0f;
  car->direction = 1;
  car->gasInput = 1.0f;
  input->Brake(true);
  car->brakeInput = 0.0f;  // measure the ramp from nothing
  step(8);
  // 8 * 5 / 64 = 0.625. The throttle is held at zero meanwhile, so the car does not pull against
  // its brake.
  EXPECT_NEAR(car->brakeInput, 8 * 5.0f * kDt, 1e-5f);
  EXPECT_FLOAT_EQ(car->gasInput, 0.0f);
  EXPECT_FALSE(input->gas);
  step(16);
  EXPECT_FLOAT_EQ(car->brakeInput, 1.0f);  // clamped

  // Reversing (direction -1) the ramp stops: the held brake backs the car up.
  car->direction = -1;
  car->brakeInput = 0.5f;
  step(4);
  EXPECT_FLOAT_EQ(car->brakeInput, 0.5f);

  input->Brake(false);
  step(16);
  // 16 * 3 / 64 = 0.75; the 32 frames that follow would reach 2.25 and stop at 1.
  EXPECT_NEAR(car->gasInput, 16 * 3.0f * kDt, 1e-5f);
  step(32);
  EXPECT_FLOAT_EQ(car->gasInput, 1.0f);
}

// A speed of 30 is already outside the ramp. Neither pedal is touched by the per-frame rules, so
// the brake keeps whatever value it was given.
TEST_F(Input, AHeldBrakeAboveThirtyDoesNotRamp) {
  car->CurrentSpeed = 30.0f;
  input->Brake(true);
  car->brakeInput = 0.25f;
  car->gasInput = 0.75f;
  step(4);
  EXPECT_FLOAT_EQ(car->brakeInput, 0.25f);
  EXPECT_FLOAT_EQ(car->gasInput, 0.75f);
}

// One second closes the lock from 60 to 45. Four more would take it to -15, so it is the lower
// limit that stops it at 20.
TEST_F(Input, TheSteeringLockAtSpeedClosesAtFifteenPerSecondDownToTwenty) {
  car->highspeedsteerAngle = 60.0f;
  step(64);
  EXPECT_NEAR(car->highspeedsteerAngle, 45.0f, 1e-4f);
  step(256);
  EXPECT_FLOAT_EQ(car->highspeedsteerAngle, 20.0f);
}

// The second argument says whether drifting is allowed. If it is, the press switches the handling
// to drift and leaves the brake input at 0, whatever the speed and steering; if not, it is a full
// brake. Unlike the ordinary drift brake this raises brake, and release leaves the gain at 2, not
// 1.
TEST_F(Input, TheTutorialBrakeDriftsWhenAllowedAndReleasesWithGainTwo) {
  input->Brake(true, true);
  EXPECT_TRUE(input->brake);
  EXPECT_EQ(car->behaviorType, BehaviorType::Drift);
  EXPECT_FLOAT_EQ(input->accelSmooth, 2.5f);
  EXPECT_FLOAT_EQ(car->brakeInput, 0.0f);
  input->Brake(false, true);
  EXPECT_EQ(car->behaviorType, BehaviorType::Racing);
  EXPECT_FALSE(input->brake);
  EXPECT_TRUE(input->gas);
  EXPECT_FLOAT_EQ(input->accelSmooth, 2.0f);
  input->Brake(true, false);
  EXPECT_FLOAT_EQ(car->brakeInput, 1.0f);
}

// With the left button held, a wheel at 0.2 would jump to 0 in the first frame. That it stays put
// shows the player's steering is skipped.
TEST_F(Input, UnderAutopilotNothingOfThePlayersReachesTheCar) {
  context->gameConfig.autopilot = true;
  buttons();
  input->left = true;
  car->steerInput = 0.2f;
  step(8);
  EXPECT_FLOAT_EQ(car->steerInput, 0.2f);
}

// ---- the desktop's game keys ----

class Keys : public Input {
 protected:
  // The keys act through the HUD, so this needs desktopKeys on, a visible UI tree and a bound
  // pause button.
  void SetUp() override {
    Input::SetUp();
    input->desktopKeys = true;
    tx::SceneObject* panel = canvas()->createChild("GameView");
    hud = panel->addComponent<GameView>();
    ui = panel->createChild("UI");
    hud->UIGameObject = ui;
    hud->btnPause = button(*ui, "btnPause", {400, 400});
    step();
    hud->InitInGameScene();
  }
  // The step is part of the key press: the input reads keys once per frame, so without it a press
  // and its release would fall into the same frame and go unseen.
  static void key(const char* name, bool down) {
    if (down)
      tx::Input::get().pressKey(name);
    else
      tx::Input::get().releaseKey(name);
    step();
  }
  GameView* hud = nullptr;
  tx::SceneObject* ui = nullptr;
};

TEST_F(Keys, TheBrakeKeyPressesAndReleasesTheBrake) {
  key(tx::keys::Brake, true);
  EXPECT_TRUE(input->brake);
  key(tx::keys::Brake, false);
  EXPECT_FALSE(input->brake);
  EXPECT_TRUE(input->gas);
}

TEST_F(Keys, TheSteeringKeysHoldTheButtonSchemesButtons) {
  // The steering keys set the same left and right flags as the buttons, and only scheme 1 turns
  // those into steering.
  buttons();
  key(tx::keys::Left, true);
  EXPECT_TRUE(input->left);
  key(tx::keys::Left, false);
  EXPECT_FALSE(input->left);
  key(tx::keys::Right, true);
  EXPECT_TRUE(input->right);
  EXPECT_GT(car->steerInput, 0.0f);
  key(tx::keys::Right, false);
  EXPECT_FALSE(input->right);
}

// A release is let through with the HUD hidden, because otherwise a brake held when the game was
// paused would stay on after it.
TEST_F(Keys, PressesCountOnlyWhileTheHudShowsButAReleaseAlwaysGoesThrough) {
  key(tx::keys::Brake, true);
  ui->setActive(false);  // paused meanwhile
  key(tx::keys::Brake, false);
  EXPECT_FALSE(input->brake);
  key(tx::keys::Brake, true);
  EXPECT_FALSE(input->brake);
  // Leaves no key held in the shared tx::Input.
  key(tx::keys::Brake, false);
}

// The key goes through the handler bound to btnPause, so it needs the button and InitInGameScene
// from SetUp.
TEST_F(Keys, ThePauseKeyIsThePauseButton) {
  key(tx::keys::Pause, true);
  EXPECT_FALSE(ui->activeSelf());  // the HUD hid itself for the pause screen
}

}  // namespace
}  // namespace hudtest
