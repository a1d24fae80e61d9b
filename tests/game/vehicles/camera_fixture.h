#pragma once
// The race camera rig as the race scene builds it, on the flat test road, with the cars it follows: a
// real car template, or a glider (a bare body that keeps the velocity it is given) where only the
// motion matters.
#include <gtest/gtest.h>

#include "content/race/RaceLayouts.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game/vehicles/Zelk_Camera.h"
#include "tests/game/vehicles/vehicle_fixture.h"

namespace ctest {

inline constexpr float kDt = 0.02f;

class CameraTest : public vtest::VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    tx::Random::seed(7);
    buildRaceCameraRig(*tx::engine().activeScene());
    rig = Zelk_Camera::Instance.get();
    ASSERT_NE(rig, nullptr);
    fixed = rig->fixedCam.get();
    ASSERT_NE(fixed, nullptr);
  }

  // A body on the road's plane that flies on at `velocity` (world m/s): no gravity, no drag, no wheels.
  tx::SceneObject* glider(tx::Vec3 pos = {0, 0.02f, 0}, float yaw = 0.0f, tx::Vec3 velocity = {}) {
    tx::SceneObject* g = tx::engine().activeScene()->createObject("Glider");
    g->transform().setPosition(pos);
    g->transform().setRotation(tx::Quat::euler(0, yaw, 0));
    auto* box = g->addComponent<tx::BoxCollider>();
    box->setSize({1.8f, 1.2f, 4.2f});
    box->setCenter({0, 1.0f, 0});
    auto* body = g->addComponent<tx::RigidBody>();
    body->setMass(1200);
    body->setDrag(0);
    body->setAngularDrag(0);
    body->setUseGravity(false);
    body->setVelocity(velocity);
    return g;
  }
  // The rig follows `car` in the chase view.
  void follow(tx::SceneObject& car) {
    rig->playerCar = &car;
    rig->playerRigid = car.getComponent<tx::RigidBody>();
    rig->InitCameraType(0);
  }
  void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

  static float yawOf(const tx::Transform& t) {
    tx::Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * tx::kRad2Deg;
  }

  Zelk_Camera* rig = nullptr;
  Zelk_FixedCamera* fixed = nullptr;
};

}  // namespace ctest
