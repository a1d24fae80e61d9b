// The chase view: field of view and height with speed, where the rig sits for a view angle, the tilt
// roll, the impact wobble, the labels and the jump behind the car.
#include "tests/game/vehicles/camera_fixture.h"

namespace {

using ctest::CameraTest;

struct SpeedCase {
  float kmh;           // forward speed along the car's heading; negative reverses
  float fieldOfView;   // chase target, degrees
  float heightOffset;  // rig height over car height + `height`
};

class ChaseBySpeed : public CameraTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ChaseBySpeed, FieldOfViewAndHeightFollowTheForwardSpeed) {
  const SpeedCase c = GetParam();
  const float yaw = 35.0f;
  const tx::Vec3 heading = tx::Quat::euler(0, yaw, 0) * tx::Vec3::forward();
  tx::SceneObject* car = glider({0, 0.02f, 0}, yaw, heading * (c.kmh / 3.6f));
  follow(*car);
  run(3.0f);
  EXPECT_NEAR(rig->targetFieldOfView, c.fieldOfView, 1e-3f);
  EXPECT_NEAR(rig->cam->fieldOfView, c.fieldOfView, 0.05f);
  EXPECT_NEAR(rig->transform().position().y, car->transform().position().y + rig->height + c.heightOffset,
              1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ChaseBySpeed,
                         ::testing::Values(SpeedCase{0, 60, -0.5f},        // standing: 5 over the minimum
                                           SpeedCase{200, 75, 0},          // at speedf: 5 over the maximum
                                           SpeedCase{100, 67.5f, 0},       // half way
                                           SpeedCase{300, 75, 0},          // past speedf the lerp holds
                                           SpeedCase{10, 60.75f, -0.25f},  // slow: half the drop
                                           SpeedCase{-40, 60, -0.5f}));    // reversing clamps to the minimum

TEST_F(CameraTest, NitroSpeedfReachesTheWideViewSooner) {
  tx::SceneObject* car = glider({0, 0.02f, 0}, 0, {0, 0, 100.0f / 3.6f});
  follow(*car);
  rig->speedf = 100;
  run(0.5f);
  EXPECT_NEAR(rig->targetFieldOfView, 75.0f, 1e-3f);
}

struct ViewCase {
  float angle;
  tx::Vec3 side;  // where the rig ends up, in the car's axes
  float looking;  // the rig's forward against the car's: cosine
};

class ChaseByAngle : public CameraTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ChaseByAngle, TheRigSwingsRoundToItsAngleAndLooksAtTheCar) {
  const ViewCase c = GetParam();
  const float yaw = 30.0f;
  const tx::Quat heading = tx::Quat::euler(0, yaw, 0);
  tx::SceneObject* car = glider({0, 0.02f, 0}, yaw, heading * tx::Vec3::forward() * 15.0f);
  follow(*car);
  rig->angle = c.angle;
  rig->distance = 5.0f;
  run(4.0f);
  const tx::Transform& t = car->transform();
  tx::Vec3 offset = rig->transform().position() - t.position();
  offset.y = 0;
  const tx::Vec3 local = t.inverseTransformDirection(offset);
  EXPECT_NEAR(local.x, c.side.x * 5.0f, 0.1f);
  EXPECT_NEAR(local.z, c.side.z * 5.0f, 0.1f);
  tx::Vec3 look = rig->transform().forward();
  look.y = 0;
  EXPECT_NEAR(look.normalized().dot(t.forward()), c.looking, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Angles, ChaseByAngle,
                         ::testing::Values(ViewCase{0, {0, 0, -1}, 1},     // behind, looking ahead
                                           ViewCase{180, {0, 0, 1}, -1},   // in front, looking back at it
                                           ViewCase{270, {1, 0, 0}, 0}));  // off its right side

TEST_F(CameraTest, AStandingCarLeavesTheRigWhereItFacesAndItSwingsRoundTheShortWay) {
  tx::SceneObject* car = glider({0, 0.02f, 0}, 0);
  follow(*car);
  rig->transform().setRotation(tx::Quat::euler(20, 90, 0));
  run(1.0f);
  EXPECT_NEAR(yawOf(rig->transform()), 90.0f, 0.01f) << "no speed, no rotation damping";

  // Heading 170 against a rig at -170: twenty degrees through 180, not 340 back round.
  car->transform().setRotation(tx::Quat::euler(0, 170, 0));
  car->getComponent<tx::RigidBody>()->setVelocity(tx::Quat::euler(0, 170, 0) * tx::Vec3::forward() * 20.0f);
  rig->transform().setRotation(tx::Quat::euler(20, -170, 0));
  float last = -170.0f;
  for (int i = 0; i < 30; ++i) {
    step();
    const float now = yawOf(rig->transform());
    EXPECT_LE(std::fabs(tx::deltaAngle(last, now)), 5.0f);
    last = now;
  }
  EXPECT_NEAR(tx::deltaAngle(last, 170.0f), 0.0f, 1.0f);
}

TEST_F(CameraTest, SlidingSidewaysTiltsTheRigAtMostTenDegrees) {
  tx::SceneObject* car = glider({0, 0.02f, 0}, 0, {-25.0f, 0, 20.0f});
  follow(*car);
  run(0.2f);
  // vx -25: lerp(0, 15 * 1, 0.5) = 7.5
  EXPECT_NEAR(rig->tiltAngle, 7.5f, 1e-3f);
  EXPECT_NEAR(tx::deltaAngle(0, rig->transform().eulerAngles().z), 7.5f, 0.01f);
  car->getComponent<tx::RigidBody>()->setVelocity({-60.0f, 0, 20.0f});
  run(0.1f);
  EXPECT_NEAR(rig->tiltAngle, 15.0f, 1e-3f);
  EXPECT_NEAR(tx::deltaAngle(0, rig->transform().eulerAngles().z), 10.0f, 0.01f);
}

TEST_F(CameraTest, ThePictureCounterRollsWithThePhoneButNotDuringTheCycle) {
  tx::SceneObject* car = glider();
  follow(*car);
  tx::Input::get().acceleration.x = 0.5f;
  run(2.0f);
  EXPECT_NEAR(rig->steerAngle, 20.0f, 1e-3f);
  EXPECT_NEAR(tx::deltaAngle(0, rig->pivot->transform().localEulerAngles().z), -20.0f, 1e-2f);

  rig->autoChange = true;
  step();
  EXPECT_EQ(rig->pivot->transform().localRotation(), tx::Quat::identity());
  tx::Input::get().acceleration = {};
}

struct ImpactCase {
  tx::Vec3 relativeVelocity;
  tx::Vec3 normal;
  bool wobbles;
  float fovDrop;
  float index;
};

class ChaseImpact : public CameraTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ChaseImpact, AHardSideOnHitWobblesTheView) {
  const ImpactCase c = GetParam();
  follow(*glider());
  run(1.0f);
  const float fov = rig->cam->fieldOfView;
  const float before = rig->targetFieldOfView;
  rig->Collision(c.relativeVelocity, c.normal);
  EXPECT_EQ(rig->targetMaxRotationDamping, 3.0f);
  if (c.wobbles) {
    EXPECT_NEAR(rig->targetFieldOfView, fov - c.fovDrop, 1e-3f);
    EXPECT_NEAR(rig->index, c.index, 1e-4f);
  } else {
    EXPECT_EQ(rig->targetFieldOfView, before);
    EXPECT_EQ(rig->index, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Impacts, ChaseImpact,
    ::testing::Values(
        ImpactCase{{0, 0, -20}, {0, 0, 1}, true, 15, 4},    // head-on at 20 m/s: the drop caps at 15
        ImpactCase{{6, 0, 0}, {1, 0, 0}, true, 6, 1.2f},    // a side knock at 6
        ImpactCase{{4.9f, 0, 0}, {1, 0, 0}, false, 0, 0},   // under 5: no wobble
        ImpactCase{{0, -12, 0}, {0, 1, 0}, false, 0, 0},    // a landing: all along the rig's up
        ImpactCase{{10, 0, 0}, {0, 0, 1}, false, 0, 0},     // a graze along the wall
        ImpactCase{{0, 0, 80}, {0, 0, 1}, true, 15, 10}));  // index holds at 10

TEST_F(CameraTest, TheWobbleSettlesAndAnImpactOutsideTheChaseIsIgnored) {
  follow(*glider());
  rig->Collision({0, 0, -20}, {0, 0, 1});
  run(0.4f);
  EXPECT_NEAR(rig->index, 2.0f, 1e-3f);
  EXPECT_NEAR(rig->targetFieldOfView, 55.0f + 5.0f * std::cos(rig->index), 1e-3f);
  run(0.5f);
  EXPECT_LE(rig->index, 0.0f);

  rig->cameraMode = Zelk_Camera::CameraMode::FPS;
  rig->targetMaxRotationDamping = 8;
  rig->Collision({0, 0, -20}, {0, 0, 1});
  EXPECT_EQ(rig->targetMaxRotationDamping, 8.0f);
}

struct LabelCase {
  float metres;
  float scale;
};

class LabelScale : public CameraTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelScale, LabelsGrowWithDistanceAndReadFromTheLens) {
  const LabelCase c = GetParam();
  rig->transform().setPosition({0, 2, 0});
  tx::SceneObject* label = tx::engine().activeScene()->createObject("Info");
  label->transform().setPosition({c.metres * 0.6f, 2, c.metres * 0.8f});
  rig->RegisterLookAtMeTran(*label);
  step();
  EXPECT_NEAR(label->transform().localScale().x, c.scale, 1e-4f);
  EXPECT_EQ(label->transform().localScale().x, label->transform().localScale().z);
  // A 3D label reads along its forward axis: that axis points from the lens through it.
  const tx::Vec3 fromLens = (label->transform().position() - rig->pivot->transform().position()).normalized();
  EXPECT_NEAR(label->transform().forward().dot(fromLens), 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Distances, LabelScale,
                         ::testing::Values(LabelCase{10, 1}, LabelCase{20, 1}, LabelCase{30, 1.5f},
                                           LabelCase{60, 3}));

TEST_F(CameraTest, ALabelThatIsGoneLeavesTheList) {
  tx::SceneObject* label = tx::engine().activeScene()->createObject("Info");
  rig->RegisterLookAtMeTran(*label);
  tx::engine().destroy(label);
  step(2);
  EXPECT_TRUE(rig->lookatMe.empty());
}

TEST_F(CameraTest, TheJumpBehindTheCarPutsTheRigOnItPitchedDownUnlessItRidesAMount) {
  Zelk_CarControllerV3* car = spawnPlayer(0, {10, 0.02f, 5}, 40);
  rig->playerCar = &car->object();
  rig->GetPlayerCar();
  EXPECT_EQ(rig->transform().parent(), nullptr);
  EXPECT_NEAR(tx::Vec3::distance(rig->transform().position(), car->transform().position()), 0.0f, 1e-4f);
  EXPECT_NEAR(yawOf(rig->transform()), 40.0f, 1e-3f);
  EXPECT_NEAR(rig->transform().forward().y, -std::sin(10.0f * tx::kDeg2Rad), 1e-4f);

  // A car put back on the road while the player looks from the bonnet: the view stays on the bonnet.
  rig->InitCameraType(1);
  const tx::Vec3 mounted = rig->transform().localPosition();
  rig->SetStartCameraPos();
  EXPECT_EQ(rig->transform().parent(), &rig->hoodCam->transform());
  EXPECT_EQ(rig->transform().localPosition(), mounted);
}

}  // namespace
