#include <cmath>

#include "engine/core/Random.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace tx;
using txtest::PhysicsTest;

namespace {

// Short, nearly vertical rays over flat ground boxes, as a wheel casts them: every one lands on the
// top face. (Bullet's convex cast lost about one in five on a 2 km box 1 m thick.)
TEST_F(PhysicsTest, RaysNeverMissAFlatGroundBox) {
  struct Case {
    const char* what;
    float extent, thickness;
    bool kinematic;  // the box on a body: a compound child
  };
  const Case cases[] = {{"test ground", 2000, 1, false},
                        {"track-sized ground", 6000, 1, false},
                        {"thin garage floor", 40, 0.1f, false},
                        {"ground on a kinematic body", 2000, 1, true}};
  for (const Case& c : cases) {
    SetUp();
    SceneObject* g = make("Ground", {0, -c.thickness / 2, 0});
    g->addComponent<BoxCollider>()->setSize({c.extent, c.thickness, c.extent});
    if (c.kinematic) g->addComponent<RigidBody>()->setIsKinematic(true);
    step(1);
    Random::seed(3);
    int misses = 0;
    for (int i = 0; i < 2000; ++i) {
      const float half = 0.45f * c.extent;
      Vec3 from{Random::range(-half, half), Random::range(0.05f, 1.0f), Random::range(-half, half)};
      Vec3 dir = Vec3{Random::range(-0.03f, 0.03f), -1, Random::range(-0.03f, 0.03f)}.normalized();
      QueryBodies bodies = c.kinematic || i % 2 ? QueryBodies::Collide : QueryBodies::Ignore;
      auto hit = world->raycast(from, dir, from.y + 0.3f, kDefaultRaycastLayers, QueryTriggers::Ignore, bodies);
      if (!hit) {
        ++misses;
        continue;
      }
      EXPECT_EQ(hit->collider->object().name, "Ground");
      EXPECT_NEAR(hit->distance, from.y / -dir.y, 2e-4f) << c.what << " ray " << i;
      EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f) << c.what << " ray " << i;
    }
    EXPECT_EQ(misses, 0) << c.what;
  }
}

// A 2 m cube with its 4 cm collision margin: flat faces are exact, edges and corners are rounded
// by the margin (the inner box has half extents 0.96).
TEST_F(PhysicsTest, BoxRaysAreExactOnFacesAndRoundedAtEdges) {
  make("Cube", {0, 0, 0})->addComponent<BoxCollider>()->setSize({2, 2, 2});
  const float edgeY = 0.96f + std::sqrt(0.04f * 0.04f - 0.03f * 0.03f);
  const float cornerY = 0.96f + std::sqrt(0.04f * 0.04f - 2 * 0.025f * 0.025f);
  struct Case {
    const char* what;
    Vec3 from, dir;
    bool hits;
    Vec3 point, normal;
    float reach = 10;
  };
  const Case cases[] = {
      {"top face", {0.5f, 3, 0.2f}, {0, -1, 0}, true, {0.5f, 1, 0.2f}, {0, 1, 0}},
      {"glancing onto a face", {-1.5f, 1.05f, 0}, {1, -0.05f, 0}, true, {-0.5f, 1, 0}, {0, 1, 0}},
      {"side face from below", {3, -0.9f, 0.9f}, {-1, 0, 0}, true, {1, -0.9f, 0.9f}, {1, 0, 0}},
      {"rounded edge", {0.99f, 3, 0}, {0, -1, 0}, true, {0.99f, edgeY, 0}, Vec3{0.03f, edgeY - 0.96f, 0} / 0.04f},
      {"rounded corner",
       {0.985f, 3, -0.985f},
       {0, -1, 0},
       true,
       {0.985f, cornerY, -0.985f},
       Vec3{0.025f, cornerY - 0.96f, -0.025f} / 0.04f},
      {"past the rounded corner, inside the sharp one", {0.995f, 3, 0.995f}, {0, -1, 0}, false, {}, {}},
      {"from inside", {0.2f, 0.3f, 0}, {0, -1, 0}, false, {}, {}},
      {"too short", {0, 3, 0}, {0, -1, 0}, false, {}, {}, 1.99f},
  };
  for (const Case& c : cases) {
    for (QueryBodies bodies : {QueryBodies::Collide, QueryBodies::Ignore}) {
      auto hit = world->raycast(c.from, c.dir, c.reach, kAllLayers, QueryTriggers::Collide, bodies);
      ASSERT_EQ(hit.has_value(), c.hits) << c.what;
      if (!hit) continue;
      EXPECT_NEAR((hit->point - c.point).length(), 0.0f, 1e-5f) << c.what;
      EXPECT_NEAR(hit->distance, (c.point - c.from).length(), 1e-5f) << c.what;
      EXPECT_NEAR((hit->normal - c.normal.normalized()).length(), 0.0f, 1e-4f) << c.what;
    }
  }
}

// A body's colliders are told apart by the ray, boxes and meshes alike (a mesh on a kinematic body
// is one child of its compound).
TEST_F(PhysicsTest, RaysNameTheColliderOfABodyTheyHit) {
  SceneObject* cart = make("Cart", {0, 0, 0});
  cart->addComponent<RigidBody>()->setIsKinematic(true);
  make("Deck", {0, 0, 0}, cart)->addComponent<BoxCollider>()->setSize({2, 0.2f, 2});
  make("Mast", {0, 1, 0}, cart)->addComponent<SphereCollider>()->setRadius(0.3f);
  make("Ramp", {5, 0, 0}, cart)
      ->addComponent<MeshCollider>()
      ->setMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 2, 1, 0, 3, 2});
  step(1);
  struct Case {
    Vec3 from;
    const char* collider;
    float y;
  };
  for (const Case& c : {Case{{0.5f, 3, 0.5f}, "Deck", 0.1f}, Case{{0, 3, 0}, "Mast", 1.3f},
                        Case{{5.2f, 3, 0.4f}, "Ramp", 0.0f}}) {
    auto hit = world->raycast(c.from, Vec3::down(), 10);
    ASSERT_TRUE(hit) << c.collider;
    EXPECT_EQ(hit->collider->object().name, c.collider);
    EXPECT_EQ(hit->rigidbody->object().name, "Cart");
    EXPECT_NEAR(hit->point.y, c.y, 1e-4f) << c.collider;
    auto all = world->raycastAll(c.from, Vec3::down(), 10);
    ASSERT_FALSE(all.empty()) << c.collider;
    EXPECT_EQ(all[0].collider->object().name, c.collider);
  }
}

}  // namespace
