#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/TriangleGrid.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace tx;
using namespace tx::physics_detail;
using txtest::PhysicsTest;

namespace {

// A static triangle mesh as the world makes one: a Bullet mesh tree in an object placed somewhere.
struct MeshObject {
  std::vector<btVector3> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> tree;
  std::unique_ptr<btScaledBvhTriangleMeshShape> scaled;
  btCollisionObject object;
  ObjTag tag;

  void quad(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& d) {
    const int base = static_cast<int>(vertices.size());
    for (const btVector3& v : {a, b, c, d}) vertices.push_back(v);
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
  }
  void finish(const btTransform& at, const btVector3& scaling) {
    array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(vertices.size()), &vertices[0][0], static_cast<int>(sizeof(btVector3)));
    tree = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
    scaled = std::make_unique<btScaledBvhTriangleMeshShape>(tree.get(), scaling);
    object.setCollisionShape(scaled.get());
    object.setWorldTransform(at);
    object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    object.setUserPointer(&tag);
  }
};

// Bumpy ground, a wall standing on it along a diagonal, and a deck over part of it: the shapes a
// track's road, walls and ground have, with rays meeting one, two or three layers.
void buildTrack(MeshObject& m) {
  Random::seed(11);
  const int n = 30;
  const float step = 4;
  std::vector<float> height((n + 1) * (n + 1));
  for (float& h : height) h = Random::range(-0.6f, 0.6f);
  auto at = [&](int i, int j) {
    return btVector3(step * static_cast<float>(i - n / 2), height[j * (n + 1) + i], step * static_cast<float>(j - n / 2));
  };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) m.quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
  for (int k = 0; k < 12; ++k) {
    const btVector3 a(-40 + 6.0f * k, -1, -35 + 5.0f * k), b(-34 + 6.0f * k, -1, -30 + 5.0f * k);
    m.quad(a, a + btVector3(0, 3, 0), b + btVector3(0, 3, 0), b);
  }
  m.quad({-10, 6, -50}, {-10, 6, 50}, {10, 6.5f, 50}, {10, 6.5f, -50});
}

struct ClosestGridRay : TriangleGrid::Ray {
  const ObjTag* only = nullptr;  // the one owner seen, or every owner
  bool found = false;
  btScalar fraction = 1;
  btVector3 normal;
  const ObjTag* owner = nullptr;
  bool sees(const ObjTag& o) override { return !only || &o == only; }
  void hit(const ObjTag& o, btScalar f, const btVector3& n) override {
    found = true;
    fraction = reach = f;
    normal = n.normalized();
    owner = &o;
  }
};

// The grid finds what Bullet's mesh tree finds, at the same place, for the rays a race casts:
// wheels straight down, feelers along the ground, long rays across everything, rays straight down
// through the mesh's own corners and edges, and rays that start outside the mesh.
TEST(TriangleGrid, FindsTheHitsOfBulletsMeshTree) {
  MeshObject track;
  buildTrack(track);
  btTransform placed(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(25, 2, -10));
  track.finish(placed, btVector3(1.5f, 1.5f, 1.5f));
  ASSERT_TRUE(TriangleGrid::holds(track.object));
  TriangleGrid grid;
  grid.add(track.object);

  struct Family {
    const char* what;
    std::function<void(btVector3&, btVector3&)> make;
    bool onSharedEdges = false;  // several triangles hold the point: either one's normal is right
  };
  const std::vector<Family> families = {
      {"wheel",
       [](btVector3& a, btVector3& b) {
         a = btVector3(Random::range(-80.0f, 80.0f), Random::range(0.5f, 10.0f), Random::range(-80.0f, 80.0f));
         b = a - btVector3(Random::range(-0.05f, 0.05f), 3, Random::range(-0.05f, 0.05f));
       }},
      {"feeler",
       [](btVector3& a, btVector3& b) {
         a = btVector3(Random::range(-80.0f, 80.0f), Random::range(0.0f, 4.0f), Random::range(-80.0f, 80.0f));
         const float angle = Random::range(0.0f, 6.2831f);
         b = a + btVector3(std::cos(angle), -0.02f, std::sin(angle)) * 40;
       }},
      {"across",
       [](btVector3& a, btVector3& b) {
         a = btVector3(Random::range(-150.0f, 150.0f), Random::range(-5.0f, 15.0f), Random::range(-150.0f, 150.0f));
         b = btVector3(Random::range(-150.0f, 150.0f), Random::range(-5.0f, 15.0f), Random::range(-150.0f, 150.0f));
       }},
      {"down through a corner or an edge",
       [&](btVector3& a, btVector3& b) {
         const btVector3& v0 = track.vertices[static_cast<size_t>(Random::range(0, 1000)) % track.vertices.size()];
         const btVector3& v1 = track.vertices[static_cast<size_t>(Random::range(0, 1000)) % track.vertices.size()];
         const btVector3 onMesh = placed(v0 * btVector3(1.5f, 1.5f, 1.5f));
         const btVector3 nearby = placed(v1 * btVector3(1.5f, 1.5f, 1.5f));
         const btVector3 p = Random::value() < 0.5f ? onMesh : onMesh.lerp(nearby, 0.5f);
         a = p + btVector3(0, 20, 0);
         b = p - btVector3(0, 20, 0);
       },
       true},
  };
  Random::seed(5);
  for (const Family& family : families) {
    int hits = 0;
    for (int i = 0; i < 1500; ++i) {
      btVector3 a, b;
      family.make(a, b);
      btCollisionWorld::ClosestRayResultCallback bullet(a, b);
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), a), btTransform(btQuaternion::getIdentity(), b),
                                      &track.object, track.object.getCollisionShape(), track.object.getWorldTransform(),
                                      bullet);
      ClosestGridRay ours;
      grid.raycast(a, b, ours);
      ASSERT_EQ(ours.found, bullet.hasHit()) << family.what << " ray " << i;
      if (!ours.found) continue;
      ++hits;
      const float length = (b - a).length();
      EXPECT_NEAR(ours.fraction * length, bullet.m_closestHitFraction * length, 1e-3f) << family.what << " ray " << i;
      if (family.onSharedEdges) continue;
      const btVector3 facing = bullet.m_hitNormalWorld.normalized();
      EXPECT_GT(ours.normal.dot(facing), 0.999f) << family.what << " ray " << i;
    }
    EXPECT_GT(hits, 100) << family.what;
  }
}

// Owners a ray does not see are looked past to what lies behind them; a mesh that leaves is gone.
TEST(TriangleGrid, LooksPastUnseenOwnersAndForgetsRemovedMeshes) {
  MeshObject floor, roof;
  floor.quad({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10});
  roof.quad({-10, 5, -10}, {-10, 5, 10}, {10, 5, 10}, {10, 5, -10});
  floor.finish(btTransform::getIdentity(), btVector3(1, 1, 1));
  roof.finish(btTransform::getIdentity(), btVector3(1, 1, 1));
  TriangleGrid grid;
  grid.add(floor.object);
  grid.add(roof.object);
  const btVector3 from(1, 10, 1), to(1, -10, 1);

  ClosestGridRay all;
  grid.raycast(from, to, all);
  EXPECT_EQ(all.owner, &roof.tag);
  EXPECT_NEAR(all.fraction, 0.25f, 1e-6f);

  ClosestGridRay floorOnly;
  floorOnly.only = &floor.tag;
  grid.raycast(from, to, floorOnly);
  EXPECT_EQ(floorOnly.owner, &floor.tag);
  EXPECT_NEAR(floorOnly.fraction, 0.5f, 1e-6f);

  grid.remove(roof.object);
  ClosestGridRay afterRemoval;
  grid.raycast(from, to, afterRemoval);
  EXPECT_EQ(afterRemoval.owner, &floor.tag);
}

// A mesh of zero-area triangles only leaves the grid empty: rays miss and nothing is near, also
// after a grid with triangles was emptied of them.
TEST(TriangleGrid, AGridOfNoAreaAnswersNothing) {
  MeshObject flat, sliver;
  flat.quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
  sliver.quad({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});  // all four corners on one line
  flat.finish(btTransform::getIdentity(), btVector3(1, 1, 1));
  sliver.finish(btTransform::getIdentity(), btVector3(1, 1, 1));
  TriangleGrid grid;
  grid.add(flat.object);
  EXPECT_TRUE(grid.anyTriangleNear(flat.tag, {-1, -1, -1}, {1, 1, 1}));
  grid.remove(flat.object);
  grid.add(sliver.object);
  ClosestGridRay ray;
  grid.raycast({1, 5, 0}, {1, -5, 0}, ray);
  EXPECT_FALSE(ray.found);
  EXPECT_FALSE(grid.anyTriangleNear(sliver.tag, {-1, -1, -1}, {4, 1, 1}));
}

// Through the world: a static mesh collider is found where it is, after it moved and after it was
// switched off and on; a ray that starts on its surface does not see it.
TEST_F(PhysicsTest, StaticMeshRaysFollowTheMeshWhenItMovesOrLeaves) {
  SceneObject* deck = make("Deck", {0, 0, 0});
  auto* mesh = deck->addComponent<MeshCollider>();
  mesh->setMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3});
  step(1);
  auto down = [&](float x) { return world->raycast({x, 3, 0}, {0, -1, 0}, 10); };
  ASSERT_TRUE(down(0));
  EXPECT_NEAR(down(0)->distance, 3.0f, 1e-5f);
  EXPECT_FALSE(down(7));

  deck->transform().setPosition({7, 1, 0});
  step(1);
  ASSERT_TRUE(down(7));
  EXPECT_NEAR(down(7)->distance, 2.0f, 1e-5f);
  EXPECT_FALSE(down(0));

  mesh->setEnabled(false);
  step(1);
  EXPECT_FALSE(down(7));
  mesh->setEnabled(true);
  step(1);
  EXPECT_TRUE(down(7));
  EXPECT_FALSE(world->raycast({7, 1, 0}, {0, -1, 0}, 10));
}

}  // namespace

namespace {

// A static box is found where it stands after it moved far (out of the squares it covered) and is
// gone once switched off; a ray well away from every solid still sees the ground mesh.
TEST_F(PhysicsTest, StaticBoxRaysFollowTheBoxAcrossTheGround) {
  SceneObject* floor = make("Floor", {0, 0, 0});
  floor->addComponent<MeshCollider>()->setMesh({{-100, 0, -100}, {-100, 0, 100}, {100, 0, 100}, {100, 0, -100}},
                                                {0, 1, 2, 0, 2, 3});
  SceneObject* crate = make("Crate", {0, 0.5f, 0});
  auto* box = crate->addComponent<BoxCollider>();
  step(1);
  auto down = [&](float x) {
    auto hit = world->raycast({x, 5, 0}, {0, -1, 0}, 10);
    return hit ? hit->collider->object().name : std::string("nothing");
  };
  EXPECT_EQ(down(0), "Crate");
  EXPECT_EQ(down(50), "Floor");

  crate->transform().setPosition({50, 0.5f, 0});
  step(1);
  EXPECT_EQ(down(50), "Crate");
  EXPECT_EQ(down(0), "Floor");

  box->setEnabled(false);
  step(1);
  EXPECT_EQ(down(50), "Floor");
}

}  // namespace

namespace {

using txtest::Probe;

// Pairs with a grid mesh are passed by while the mesh's triangles are clear of the other box, and
// leave no contact behind. On an L-shaped floor the corner without floor is still inside the mesh's
// box (the pair stays in the broadphase): a crate sliding off the floor into it falls, and a
// trigger carried into it gets its exit.
TEST_F(PhysicsTest, PairsClearOfAMeshLeaveNoContactBehind) {
  SceneObject* floor = make("Floor", {0, 0, 0});
  floor->addComponent<MeshCollider>()->setMesh(
      {{-10, 0, -10}, {-10, 0, 0}, {10, 0, 0}, {10, 0, -10}, {-10, 0, 10}, {0, 0, 10}, {0, 0, 0}},
      {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 6});
  tx::RigidBody* crate = dynamicBox("Crate", {5, 0.5f, -0.7f});
  step(30);
  ASSERT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  crate->setVelocity({0, 0, 5});
  step(100);  // two seconds: off the edge at z = 0 and down
  EXPECT_LT(crate->transform().position().y, -2.0f);

  SceneObject* rider = make("Rider", {5, 0.2f, -5});
  rider->addComponent<RigidBody>()->setIsKinematic(true);
  rider->addComponent<BoxCollider>()->setIsTrigger(true);
  auto* probe = rider->addComponent<Probe>();
  step(2);
  EXPECT_EQ(probe->triggerEnters, 1);
  rider->transform().setPosition({5, 0.2f, 5});
  step(2);
  EXPECT_EQ(probe->triggerExits, 1);
}

}  // namespace
