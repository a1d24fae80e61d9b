// The rig's views: the player's toggle, the bonnet mount, the automatic cycle after the finish and the
// roadside camera's checks and jumps; the car's camera size.
#include <vector>

#include "tests/game/vehicles/camera_fixture.h"

namespace {

using ctest::CameraTest;
using Mode = Zelk_Camera::CameraMode;

// Each test starts from the rig that the base fixture builds with the random seed set to 7, so the
// roadside camera's random spots repeat from run to run.
class CameraViews : public CameraTest {
 protected:
  // A real car (it has meshes to place the bonnet view by), standing on the road.
  Zelk_CarControllerV3* raceCar(tx::Vec3 pos = {0, 0.02f, 100}, float yaw = 0) {
    // playerCar has to be set before GetPlayerCar, which works from it: after the call the tests
    // find the bonnet mount and the chase distance and height ready.
    Zelk_CarControllerV3* car = spawnPlayer(0, pos, yaw);
    rig->playerCar = &car->object();
    rig->GetPlayerCar();
    return car;
  }
};

// One row of the switch table: a start count, the call to make, and the count and view that must
// follow.
struct ToggleCase {
  const char* what;
  int count;    // cameraSwitchCount before
  bool toggle;  // PlayerChangeCamera, else InitCameraType(count)
  int countAfter;
  Mode mode;
};

class CameraToggle : public CameraViews, public ::testing::WithParamInterface<ToggleCase> {};

// Both entries into the view choice are driven from the same table. The toggle case writes
// cameraSwitchCount directly, so it can start from counts such as 3 or -1 that the toggle itself
// does not lead to.
TEST_P(CameraToggle, SwitchCountSelectsTheView) {
  const ToggleCase c = GetParam();
  SCOPED_TRACE(c.what);
  raceCar();
  rig->cameraMode = Mode::FIXED;  // so "nothing selected" shows
  if (c.toggle) {
    rig->cameraSwitchCount = c.count;
    rig->PlayerChangeCamera();
  } else {
    rig->InitCameraType(c.count);
  }
  EXPECT_EQ(rig->cameraSwitchCount, c.countAfter);
  EXPECT_EQ(rig->cameraMode, c.mode);
}

// The toggle goes from 0 to 1 and from the other counts tried back to 0, so a bad count heals at
// the next press. InitCameraType keeps the count it is given even when no view matches: 2 is
// stored and the mode stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Toggles, CameraToggle,
    ::testing::Values(ToggleCase{"saved chase", 0, false, 0, Mode::TPS},
                      ToggleCase{"saved bonnet", 1, false, 1, Mode::FPS},
                      ToggleCase{"saved nonsense selects nothing", 2, false, 2, Mode::FIXED},
                      ToggleCase{"chase to bonnet", 0, true, 1, Mode::FPS},
                      ToggleCase{"bonnet to chase", 1, true, 0, Mode::TPS},
                      ToggleCase{"more than bonnet goes to chase", 3, true, 0, Mode::TPS},
                      ToggleCase{"minus one goes to chase", -1, true, 0, Mode::TPS}));

// The car stands turned by 25 degrees so that a mount placed along the world's axes instead of the
// car's would miss the bonnet.
TEST_F(CameraViews, ACarWithoutABonnetMountGetsOneOverItsBonnet) {
  Zelk_CarControllerV3* car = raceCar({0, 0.02f, 0}, 25);
  ASSERT_TRUE(rig->hoodCam);
  tx::Transform& mount = rig->hoodCam->transform();
  EXPECT_EQ(mount.parent(), &car->transform());
  tx::Vec3 min, max;
  // The box is measured with the car unrotated, so that its z runs along the car's length like the
  // mount's local position; then the turn is put back. For a box from 0 to 1.2 m high and reaching
  // 2 m forward, the mount must lie above 1.02 m and between 0.5 and 2 m ahead.
  car->transform().setRotation(tx::Quat::identity());
  ASSERT_TRUE(CarRendererBounds(car->object(), min, max));
  car->transform().setRotation(tx::Quat::euler(0, 25, 0));
  const tx::Vec3 at = mount.localPosition();
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_GT(at.y, min.y + 0.85f * (max.y - min.y));
  EXPECT_LT(at.y, max.y);
  EXPECT_GT(at.z, 0.25f * max.z) << "ahead of every windscreen";
  EXPECT_LT(at.z, max.z);

  // A second call must find the mount that the first one made instead of adding another.
  rig->GetPlayerCar();
  EXPECT_EQ(car->object().getComponentsInChildren<Zelk_HoodCamera>(true).size(), 1u)
      << "one mount, however often";
}

// The bonnet view works by making the rig a child of the mount, so a car moved by hand takes the
// camera along by the next frame. Going back to the chase has to clear that parent, or the rig
// would go on inheriting the car's motion.
TEST_F(CameraViews, TheBonnetViewRidesTheMountAndTheChaseLetsGo) {
  Zelk_CarControllerV3* car = raceCar({0, 0.02f, 0}, 25);
  rig->InitCameraType(1);
  tx::Transform& mount = rig->hoodCam->transform();
  EXPECT_EQ(rig->transform().parent(), &mount);
  EXPECT_NEAR(tx::Vec3::distance(rig->transform().position(), mount.position()), 0.0f, 1e-4f);
  EXPECT_EQ(rig->targetFieldOfView, 70.0f);
  car->transform().setPosition({5, 0.02f, 5});
  step();
  EXPECT_NEAR(tx::Vec3::distance(rig->transform().position(), mount.position()), 0.0f, 1e-3f);

  rig->PlayerChangeCamera();
  EXPECT_EQ(rig->transform().parent(), nullptr);
  EXPECT_EQ(rig->cameraMode, Mode::TPS);
}

TEST_F(CameraViews, TheBonnetMountSettlesItsBodyForOnePhysicsStep) {
  tx::SceneObject* o = glider();
  // Interpolation is switched on before the mount is added, so that the restored value can be told
  // from the None seen while the body settles.
  o->getComponent<tx::RigidBody>()->setInterpolation(tx::RigidBody::Interpolation::Interpolate);
  auto* mount = o->addComponent<Zelk_HoodCamera>();
  step();  // its start settles it: off until the next physics step
  EXPECT_EQ(o->getComponent<tx::RigidBody>()->interpolation(), tx::RigidBody::Interpolation::None);
  step();
  EXPECT_EQ(o->getComponent<tx::RigidBody>()->interpolation(), tx::RigidBody::Interpolation::Interpolate);
  // Asking for it by hand runs the same cycle again: off at once, and the earlier setting back
  // after the next step.
  mount->FixShake();
  EXPECT_EQ(o->getComponent<tx::RigidBody>()->interpolation(), tx::RigidBody::Interpolation::None);
  step();
  EXPECT_EQ(o->getComponent<tx::RigidBody>()->interpolation(), tx::RigidBody::Interpolation::Interpolate);
}

// The size rests on e, the largest half extent of the unrotated body. Half extents of 0.9, 0.6 and
// 2.1 m give a distance of 5.25 and a height of 1.05. Measured in world axes at 60 degrees, the
// same body would reach about 2.27 m along x and push the distance to 5.67.
TEST_F(CameraViews, TheCameraSizeComesFromTheBodyWhateverWayTheCarFaces) {
  Zelk_CarControllerV3* straight = spawnPlayer(0, {0, 0.02f, 0}, 0);
  Zelk_CarControllerV3* turned = spawnPlayer(0, {20, 0.02f, 0}, 60);
  tx::Vec3 min, max;
  ASSERT_TRUE(CarRendererBounds(straight->object(), min, max));
  const tx::Vec3 half = (max - min) * 0.5f;
  const float e = std::max({half.x, half.y, half.z});
  for (Zelk_CarControllerV3* car : {straight, turned}) {
    // The values are read with no frame in between, so they must be ready as soon as the component
    // is added.
    auto* config = car->object().addComponent<Zelk_CameraConfig>();
    EXPECT_NEAR(config->distance, 2.5f * e, 1e-3f);
    EXPECT_NEAR(config->height, 0.5f * e, 1e-3f);
  }
  EXPECT_NEAR(yawOf(turned->transform()), 60.0f, 1e-3f) << "the rotation is put back";

  // The rig takes the distance as it is but adds 2 m to the height.
  rig->playerCar = &turned->object();
  rig->GetPlayerCar();
  EXPECT_NEAR(rig->distance, 2.5f * e, 1e-3f);
  EXPECT_NEAR(rig->height, 0.5f * e + 2.0f, 1e-3f);
  EXPECT_GT(rig->distance, half.z) << "the chase sits behind the car, not inside it";
}

TEST_F(CameraViews, AFixedCameraSizeIsKept) {
  Zelk_CarControllerV3* car = spawnPlayer(0);
  tx::SceneObject& o = car->object();
  // The car is inactive while the size is set, so that automatic is already off when the car comes
  // back to life and the hand-set values are not measured over.
  o.setActive(false);
  // The car templates carry one; this car's is set by hand.
  auto* config = o.getComponent<Zelk_CameraConfig>();
  if (!config) config = o.addComponent<Zelk_CameraConfig>();
  config->automatic = false;
  config->distance = 7;
  config->height = 1;
  o.setActive(true);
  rig->playerCar = &o;
  rig->GetPlayerCar();
  EXPECT_EQ(rig->distance, 7.0f);
  // The configured height of 1 plus the rig's own 2 m.
  EXPECT_EQ(rig->height, 3.0f);
}

struct View {
  Mode mode;
  float angle;  // chase views only
};

TEST_F(CameraViews, AfterTheFinishTheViewsChangeEveryThreeSecondsInTheirOrder) {
  raceCar();
  rig->InitCameraType(0);
  step();
  rig->AutoChange();
  // A new view is noticed by its index, not its mode, because two chase views follow each other at
  // 180 and 160 degrees. The first view is entered by hand, as it is on before the loop starts.
  std::vector<std::pair<float, View>> seen{{0.0f, {rig->cameraMode, rig->angle}}};
  int index = rig->autoCurrentCameraIndex;
  // 800 frames of 0.02 s make 16 s: the sixth view begins at 15 s, and a seventh would not come
  // before 18 s.
  for (int i = 1; i <= 16 * 50; ++i) {
    step();
    if (rig->autoCurrentCameraIndex != index) {
      index = rig->autoCurrentCameraIndex;
      seen.push_back({i * ctest::kDt, {rig->cameraMode, rig->angle}});
    }
  }
  const std::vector<View> order{{Mode::FIXED, 0}, {Mode::TPS, 270}, {Mode::FPS, 270},
                                {Mode::TPS, 180}, {Mode::TPS, 160}, {Mode::FIXED, 160}};
  ASSERT_EQ(seen.size(), order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(seen[k].second.mode, order[k].mode);
    if (order[k].mode == Mode::TPS) {
      EXPECT_EQ(seen[k].second.angle, order[k].angle);
    }
    // Each view holds for three seconds, to the frame.
    if (k > 0) {
      EXPECT_NEAR(seen[k].first - seen[k - 1].first, 3.0f, ctest::kDt * 1.01f);
    }
  }
  EXPECT_EQ(rig->changeTime, 3.0f);
  EXPECT_EQ(rig->pivot->transform().localRotation(), tx::Quat::identity());
}

// Three jumps end the roadside view early and hand over to the next one in the cycle, the chase at
// 270 degrees.
TEST_F(CameraViews, TheRoadsideCameraEndsItsTurnAfterItsThirdJump) {
  tx::SceneObject* car = glider({0, 0.02f, 0});
  follow(*car);
  rig->AutoChange();
  ASSERT_EQ(rig->cameraMode, Mode::FIXED);
  EXPECT_EQ(rig->transform().parent(), &fixed->transform());
  // The car leaves every spot the camera picks: each check finds it too far off and jumps.
  std::vector<float> jumps;
  int last = fixed->changeNum;
  // The car moves on 200 m a frame while a fresh spot lies at most about 47 m from it (45 m out,
  // 15 m up), so it is the car's move that puts it out of range. The limit of 50 frames ends the
  // loop if the view never changes.
  for (int i = 1; i <= 50 && rig->cameraMode == Mode::FIXED; ++i) {
    car->transform().setPosition({0, 0.02f, 200.0f * static_cast<float>(i)});
    step();
    // Any difference counts as a jump, so a counter that is reset is noticed as well as one that
    // rises.
    if (fixed->changeNum != last) {
      last = fixed->changeNum;
      jumps.push_back(i * ctest::kDt);
    }
  }
  EXPECT_EQ(jumps.size(), 3u);
  EXPECT_EQ(rig->cameraMode, Mode::TPS);
  EXPECT_EQ(rig->angle, 270.0f);
  EXPECT_EQ(rig->autoCurrentCameraIndex, 2);
  EXPECT_FALSE(fixed->enabled());
  EXPECT_LT(jumps.back(), 0.5f) << "long before its three seconds";
}

TEST_F(CameraViews, ARoadsideRayThatHitsNothingPutsTheCamera45MetresOut) {
  tx::SceneObject* car = glider({3, 0.02f, -4}, 20);
  // ChangePosition is called directly here, without SetFIXED, so the test has to hand over the car
  // and the rig itself.
  fixed->currentCar = car;
  fixed->zelkCamera = rig;
  const tx::Transform& t = car->transform();
  for (int k = 0; k < 20; ++k) {
    fixed->ChangePosition();
    const tx::Vec3 offset = fixed->transform().position() - t.position();
    const tx::Vec3 flat{offset.x, 0, offset.z};
    EXPECT_NEAR(flat.length(), 45.0f, 1e-3f);
    EXPECT_GE(offset.y, 5.0f);
    EXPECT_LE(offset.y, 15.0f);
    // Turned right off the car's heading by as many degrees as it stands metres up.
    const tx::Vec3 local = t.inverseTransformDirection(flat);
    // One number serves as both height and turn: at 10 m up, the camera stands 7.8 m to the right
    // and 44.3 m ahead, which reads back as 10 degrees. The car's own yaw of 20 shows that the
    // turn counts from its heading, not from world z.
    const float turn = std::atan2(local.x, local.z) * tx::kRad2Deg;
    EXPECT_NEAR(turn, offset.y, 1e-2f);
  }
}

TEST_F(CameraViews, ARoadsideRayThatHitsAWallPutsTheCameraInFrontOfIt) {
  tx::SceneObject* wall = tx::engine().activeScene()->createObject("Wall");
  // A wall 1 m thick centred at 20.5 has its near face at z = 20. Being 80 m wide, it catches a
  // ray turned by up to 15 degrees, which is only 5.4 m to the side there.
  wall->transform().setPosition({0, 5, 20.5f});
  wall->addComponent<tx::BoxCollider>()->setSize({80, 10, 1});
  tx::SceneObject* car = glider();
  fixed->currentCar = car;
  fixed->zelkCamera = rig;
  for (int k = 0; k < 10; ++k) {
    fixed->ChangePosition();
    const tx::Vec3 p = fixed->transform().position();
    EXPECT_LT(p.z, 20.0f - 2.0f) << "moved off the wall towards the car";
    EXPECT_GT(p.z, 20.0f - 7.5f);
    EXPECT_GT(p.y, 1.0f);
  }
}

// The wall's near face is at 14.5 m, between the car and the camera at 30 m, so a jump has to
// bring the camera to the car's side. Afterwards the view narrows with distance: 25 m of the 50
// gives 40 degrees.
TEST_F(CameraViews, TheRoadsideCameraJumpsWhenAWallHidesTheCarAtItsNextCheck) {
  tx::SceneObject* car = glider();
  fixed->transform().setPosition({0, 3, 30});
  tx::SceneObject* wall = tx::engine().activeScene()->createObject("Wall");
  wall->transform().setPosition({0, 5, 15});
  wall->addComponent<tx::BoxCollider>()->setSize({80, 10, 1});
  follow(*car);
  step();
  rig->SetFIXED();  // its first look counts this frame's 0.02 s
  EXPECT_EQ(fixed->changeNum, 0);
  step();  // 0.04 s: not yet looked again
  EXPECT_EQ(fixed->transform().position(), tx::Vec3(0, 3, 30));
  // At 0.06 s the check has come due and finds the wall in the way.
  step();
  EXPECT_EQ(fixed->changeNum, 1);
  EXPECT_LT(fixed->transform().position().z, 14.5f);
  run(1.0f);
  EXPECT_EQ(fixed->changeNum, 1) << "the car in sight and near: the camera stays";
  // Zooms in on the far car: 60 degrees when near, 20 at the greatest distance.
  EXPECT_NEAR(rig->targetFieldOfView, tx::lerp(60.0f, 20.0f, fixed->distance / 50.0f), 1e-3f);
  // Both directions have length 1, so a dot product of 1 means that the camera looks straight at
  // the car.
  const tx::Vec3 toCar = (car->transform().position() - fixed->transform().position()).normalized();
  EXPECT_NEAR(fixed->transform().forward().dot(toCar), 1.0f, 1e-4f);
}

// The zone has the place and size of the wall in the test above and differs only in being a
// trigger. The camera is within its 50 m, so distance gives no cause to jump, and half a second
// leaves room for several checks.
TEST_F(CameraViews, ATriggerOrTheCarItselfDoesNotHideTheCar) {
  tx::SceneObject* car = glider();
  fixed->transform().setPosition({0, 3, 30});
  tx::SceneObject* zone = tx::engine().activeScene()->createObject("Zone");
  zone->transform().setPosition({0, 5, 15});
  auto* box = zone->addComponent<tx::BoxCollider>();
  box->setSize({80, 10, 1});
  box->setIsTrigger(true);
  follow(*car);
  rig->SetFIXED();
  run(0.5f);
  EXPECT_EQ(fixed->changeNum, 0);
}

}  // namespace
