#include <cmath>
#include <functional>

#include "engine/physics/TriggerOverlap.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace tx;
using txtest::PhysicsTest;
using txtest::Probe;

namespace {

// A trigger cube 2 m wide on a kinematic body (a car's close-call volume) slides along +x, 2 cm a
// step, past a target centred at x = 5: it enters the step its leading face reaches the target's
// surface and leaves the step its trailing face clears it, whatever the target's shape.
TEST_F(PhysicsTest, TriggerOnABodyMeetsEachShapeAtItsSurface) {
  struct Case {
    const char* what;
    std::function<void(SceneObject&)> build;  // on the target object at (5, 0, 0)
    float enterX, exitX;                      // first x overlapping, first x clear again
    bool meets = true;
  };
  const float corner = 0.5f * std::sqrt(2.0f);
  const Case cases[] = {
      {"box", [](SceneObject& o) { o.addComponent<BoxCollider>(); }, 3.5f, 6.5f},
      {"box turned 45 degrees: its edge comes first",
       [](SceneObject& o) {
         o.addComponent<BoxCollider>();
         o.transform().setRotation(Quat::euler(0, 45, 0));
       },
       4.0f - corner, 6.0f + corner},
      {"sphere", [](SceneObject& o) { o.addComponent<SphereCollider>()->setRadius(0.5f); }, 3.5f, 6.5f},
      {"trigger box", [](SceneObject& o) { o.addComponent<BoxCollider>()->setIsTrigger(true); }, 3.5f, 6.5f},
      {"wall of two triangles",
       [](SceneObject& o) {
         o.addComponent<MeshCollider>()->setMesh({{0, -3, -3}, {0, 3, -3}, {0, 3, 3}, {0, -3, 3}}, {0, 1, 2, 0, 2, 3});
       },
       4.0f, 6.0f},
      {"box passing 1 cm above",
       [](SceneObject& o) {
         o.addComponent<BoxCollider>();
         o.transform().setPosition({5, 1.51f, 0});
       },
       0, 0, false},
      {"wall ending 1 cm beside the path",
       [](SceneObject& o) {
         o.addComponent<MeshCollider>()->setMesh({{0, -3, 1.01f}, {0, 3, 1.01f}, {0, 3, 4}, {0, -3, 4}}, {0, 1, 2, 0, 2, 3});
       },
       0, 0, false},
  };
  for (const Case& c : cases) {
    SetUp();
    SceneObject* target = make("Target", {5, 0, 0});
    c.build(*target);
    SceneObject* volume = make("Volume", {0, 0, 0});
    auto* body = volume->addComponent<RigidBody>();
    body->setIsKinematic(true);
    body->setUseGravity(false);
    volume->addComponent<BoxCollider>()->setSize({2, 2, 2});
    volume->getComponent<BoxCollider>()->setIsTrigger(true);
    auto* probe = volume->addComponent<Probe>();
    float enteredAt = -1, leftAt = -1;
    for (int i = 0; i <= 500; ++i) {
      const float x = 0.02f * static_cast<float>(i);
      volume->transform().setPosition({x, 0, 0});
      step(1);
      if (probe->triggerEnters == 1 && enteredAt < 0) enteredAt = x;
      if (probe->triggerExits == 1 && leftAt < 0) leftAt = x;
    }
    if (!c.meets) {
      EXPECT_EQ(probe->triggerEnters, 0) << c.what;
      continue;
    }
    EXPECT_EQ(probe->triggerEnters, 1) << c.what;
    EXPECT_EQ(probe->triggerExits, 1) << c.what;
    EXPECT_GE(enteredAt, c.enterX - 1e-3f) << c.what;
    EXPECT_LT(enteredAt, c.enterX + 0.02f + 1e-3f) << c.what;
    EXPECT_GT(leftAt, c.exitX - 1e-3f) << c.what;
    EXPECT_LT(leftAt, c.exitX + 0.02f + 1e-3f) << c.what;
  }
}

// Sliding half sunk through a floor of many triangles (cut into pieces), the volume stays inside
// from the floor's first edge to its last, whichever triangles it overlaps on the way.
TEST_F(PhysicsTest, TriggerSlidingThroughAFloorStaysInsideUntilItLeaves) {
  gridMesh("Floor", {0, 0, 0}, 20, 1.0f, [](float x, float z) { return 0.05f * std::sin(x + z); });
  SceneObject* volume = make("Volume", {-14, 0.5f, 0.3f});
  auto* body = volume->addComponent<RigidBody>();
  body->setIsKinematic(true);
  body->setUseGravity(false);
  volume->addComponent<BoxCollider>()->setSize({2, 2, 2});
  volume->getComponent<BoxCollider>()->setIsTrigger(true);
  auto* probe = volume->addComponent<Probe>();
  float enteredAt = -100, leftAt = -100;
  for (int i = 0; i <= 1400; ++i) {
    const float x = -14 + 0.02f * static_cast<float>(i);
    volume->transform().setPosition({x, 0.5f, 0.3f});
    step(1);
    if (probe->triggerEnters == 1 && enteredAt < -99) enteredAt = x;
    if (probe->triggerExits == 1 && leftAt < -99) leftAt = x;
  }
  EXPECT_EQ(probe->triggerEnters, 1);
  EXPECT_EQ(probe->triggerExits, 1);
  EXPECT_NEAR(enteredAt, -11.0f, 0.03f);  // the floor spans x = -10..10; the cube is 2 m wide
  EXPECT_NEAR(leftAt, 11.0f, 0.03f);
}

// The overlap tests on their own, at the axes that decide them.
TEST(TriggerOverlapTests, BoxAndSphereAgainstTriangles) {
  using physics_detail::boxOverlapsTriangle;
  using physics_detail::sphereOverlapsTriangle;
  const btVector3 unit(1, 1, 1);
  struct Case {
    const char* what;
    btVector3 a, b, c;
    bool box, sphere;  // overlaps the cube of half extent 1; the ball of radius 1
  };
  const Case cases[] = {
      {"through the middle", {-5, 0, -5}, {5, 0, -5}, {0, 0, 5}, true, true},
      {"beyond a face", {1.01f, -5, -5}, {1.01f, 5, -5}, {1.01f, 0, 5}, false, false},
      {"touching a face", {1, -5, -5}, {1, 5, -5}, {1, 0, 5}, true, true},
      // Its box overlaps the cube's: only the triangle's own plane (x + y + z = d) tells.
      {"plane just past the corner", {3.05f, 0, 0}, {0, 3.05f, 0}, {0, 0, 3.05f}, false, false},
      {"plane cutting the corner", {2.95f, 0, 0}, {0, 2.95f, 0}, {0, 0, 2.95f}, true, false},
      {"plane near the ball", {1.7f, 0, 0}, {0, 1.7f, 0}, {0, 0, 1.7f}, true, true},
      // Its plane cuts the cube, but its edge runs askew past the cube's edge along z, 0.14 m out;
      // only axes across its edges tell.
      {"edge beside an edge", {1.3f, 0.9f, -3}, {0.9f, 1.3f, 3}, {3, 3, 0}, false, false},
      {"edge over an edge", {1.15f, 0.75f, -3}, {0.75f, 1.15f, 3}, {3, 3, 0}, true, false},
      {"vertex poking into the ball", {0.9f, 0, 0}, {5, 0.1f, 0}, {5, -0.1f, 0.5f}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boxOverlapsTriangle(unit, c.a, c.b, c.c), c.box) << c.what;
    EXPECT_EQ(sphereOverlapsTriangle(btVector3(0, 0, 0), 1, c.a, c.b, c.c), c.sphere) << c.what;
  }
}

TEST(TriggerOverlapTests, BoxesTurnedAgainstEachOther) {
  using physics_detail::boxOverlapsBox;
  const btVector3 unit(1, 1, 1);
  auto at = [](const btVector3& p, btScalar yawDeg, btScalar pitchDeg = 0) {
    btQuaternion q;
    q.setEulerZYX(0, yawDeg * SIMD_RADS_PER_DEG, pitchDeg * SIMD_RADS_PER_DEG);
    return btTransform(q, p);
  };
  const btScalar diagonal = std::sqrt(btScalar(2));
  struct Case {
    const char* what;
    btTransform other;
    bool overlaps;
  };
  const Case cases[] = {
      {"apart along x", at({2.01f, 0, 0}, 0), false},
      {"touching faces", at({2, 0, 0}, 0), true},
      {"edge first, just short", at({1 + diagonal + 0.01f, 0, 0}, 45), false},
      {"edge first, just in", at({1 + diagonal - 0.01f, 0, 0}, 45), true},
      // Turned about two axes, the boxes' edges cross: only an edge-by-edge axis separates them.
      {"crossed edges apart", at({2.02f, 2.02f, 0}, 45, 45), false},
      {"crossed edges in", at({1.97f, 1.97f, 0}, 45, 45), true},
  };
  for (const Case& c : cases) EXPECT_EQ(boxOverlapsBox(unit, unit, c.other), c.overlaps) << c.what;
}

}  // namespace
