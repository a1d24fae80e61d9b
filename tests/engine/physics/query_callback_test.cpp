#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace tx;
using txtest::PhysicsTest;
using txtest::Probe;

namespace {

class QueryTest : public PhysicsTest {
 protected:
  // Three boxes in a row along +x at x = 2, 4, 6: "Wall" (layer Scene), "Zone" (trigger, Default),
  // "Car" (layer Car, on a body).
  void SetUp() override {
    PhysicsTest::SetUp();
    Layers::setName(8, "Car");
    Layers::setName(10, "Scene");
    wall = make("Wall", {2, 0, 0});
    wall->layer = 10;
    wall->addComponent<BoxCollider>();
    zone = make("Zone", {4, 0, 0});
    zone->addComponent<BoxCollider>()->setIsTrigger(true);
    car = make("Car", {6, 0, 0});
    car->layer = 8;
    car->addComponent<BoxCollider>();
    auto* rb = car->addComponent<RigidBody>();
    rb->setUseGravity(false);
  }
  SceneObject* wall = nullptr;
  SceneObject* zone = nullptr;
  SceneObject* car = nullptr;
};

TEST_F(QueryTest, RaycastHonoursMasksTriggersAndDistance) {
  Vec3 from{0, 0, 0};
  auto hit = world->raycast(from, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), wall);
  EXPECT_NEAR(hit->distance, 1.5f, 1e-4f);
  EXPECT_NEAR(hit->point.x, 1.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);
  EXPECT_FALSE(hit->rigidbody);

  struct Case {
    LayerMask mask;
    QueryTriggers triggers;
    const char* expected;  // nullptr: no hit
  };
  const Case cases[] = {
      {kDefaultRaycastLayers, QueryTriggers::Ignore, "Wall"},
      {Layers::mask({"Default", "Car"}), QueryTriggers::Collide, "Zone"},
      {Layers::mask({"Default", "Car"}), QueryTriggers::Ignore, "Car"},
      {Layers::mask({"Car"}), QueryTriggers::Collide, "Car"},
      {Layers::mask({"Default"}), QueryTriggers::Ignore, nullptr},
      {0, QueryTriggers::Collide, nullptr},
  };
  for (const Case& c : cases) {
    auto h = world->raycast(from, {2, 0, 0}, 100, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(h) << "mask " << c.mask;
    } else {
      ASSERT_TRUE(h) << c.expected;
      EXPECT_EQ(h->collider->object().name, c.expected);
    }
  }
  auto carHit = world->raycast(from, {1, 0, 0}, 100, Layers::mask({"Car"}));
  ASSERT_TRUE(carHit);
  EXPECT_EQ(carHit->rigidbody.get(), car->getComponent<RigidBody>());
  EXPECT_FALSE(world->raycast(from, {1, 0, 0}, 1.4f)) << "too short";
  EXPECT_FALSE(world->raycast(from, {0, 0, 0})) << "no direction, no hit";
  EXPECT_FALSE(world->raycastIgnoring(car->getComponent<RigidBody>(), from, {1, 0, 0}, 100,
                                      Layers::mask({"Car"}), QueryTriggers::Collide));
}

TEST_F(QueryTest, RaysLandExactlyOnLargeAndTurnedShapes) {
  SceneObject* slab = make("Slab", {0, -10.5f, 0});
  slab->addComponent<BoxCollider>()->setSize({4000, 1, 4000});
  SceneObject* tilted = make("Tilted", {100, 0, 0});
  tilted->transform().setRotation(Quat::euler(0, 0, 45));
  tilted->addComponent<BoxCollider>()->setSize({2, 2, 2});
  SceneObject* ball = make("Ball", {-100, 0, 0});
  ball->addComponent<SphereCollider>()->setRadius(1.5f);
  SceneObject* pill = make("Pill", {0, 0, 100});
  auto* cap = pill->addComponent<CapsuleCollider>();
  cap->setRadius(0.5f);
  cap->setHeight(3);
  cap->setDirection(2);
  for (float x : {0.37f, 35.0f, 812.6f, -1500.2f}) {
    auto h = world->raycast({x, -9.0f, x * 0.7f}, Vec3::down(), 5);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->point.y, -10.0f, 1e-4f) << x;
  }
  auto t = world->raycast({100.3f, 5, 0}, Vec3::down(), 10);
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->point.y, std::sqrt(2.0f) - 0.3f, 1e-4f);
  EXPECT_NEAR(t->normal.x, std::sqrt(0.5f), 1e-4f);
  auto b = world->raycast({-100, 0, 5}, Vec3::back(), 10);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->point.z, 1.5f, 1e-4f);
  EXPECT_NEAR(b->normal.z, 1.0f, 1e-4f);
  auto out = world->raycast({-100, 0.5f, 0}, Vec3::down(), 20);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->collider->object().name, "Slab") << "a ray from inside a shape does not see it";
  auto p = world->raycast({0, 0, 90}, Vec3::forward(), 20);
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->point.z, 98.5f, 1e-4f);
}

TEST_F(QueryTest, RaycastAllAndLinecast) {
  auto all = world->raycastAll({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->object().name, "Wall");
  EXPECT_EQ(all[1].collider->object().name, "Zone");
  EXPECT_EQ(all[2].collider->object().name, "Car");
  EXPECT_LT(all[0].distance, all[1].distance);
  EXPECT_EQ(world->raycastAll({0, 0, 0}, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore).size(), 2u);

  EXPECT_FALSE(world->linecast({0, 0, 0}, {1.4f, 0, 0}));
  auto line = world->linecast({10, 0, 0}, {0, 0, 0}, kAllLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->collider->object().name, "Car");
  EXPECT_NEAR(line->point.x, 6.5f, 1e-4f);
}

TEST_F(QueryTest, OverlapSphere) {
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->object().name);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(world->overlapSphere({4, 0, 0}, 2.0f)), (V{"Wall", "Zone", "Car"}));
  EXPECT_EQ(names(world->overlapSphere({4, 0, 0}, 2.0f, kAllLayers, QueryTriggers::Ignore)),
            (V{"Wall", "Car"}));
  EXPECT_EQ(names(world->overlapSphere({4, 0, 0}, 2.0f, Layers::mask({"Scene"}))), (V{"Wall"}));
  EXPECT_EQ(names(world->overlapSphere({4, 0, 0}, 0.2f)), (V{"Zone"})) << "inside counts";
  EXPECT_TRUE(world->overlapSphere({4, 3, 0}, 1.0f).empty());
  EXPECT_TRUE(world->overlapSphere({4, 0, 0}, 0.0f).empty());
}

TEST_F(QueryTest, MovedObjectsAreSeenAfterTheStep) {
  car->transform().setPosition({6, 10, 0});
  step(1);
  auto h = world->raycast({6, 0, 0}, Vec3::up(), 20, Layers::mask({"Car"}));
  ASSERT_TRUE(h);
  EXPECT_NEAR(h->point.y, 9.5f, 1e-4f);
  wall->transform().setPosition({2, 0, 5});
  step(1);
  EXPECT_EQ(world->raycast({0, 0, 5}, {1, 0, 0})->collider->object().name, "Wall");
}

class CallbackTest : public PhysicsTest {};

TEST_F(CallbackTest, TriggerEnterAndExitOncePerPassage) {
  groundBox(0.0f);
  SceneObject* gate = make("Gate", {0, 5, 0});
  gate->addComponent<BoxCollider>()->setIsTrigger(true);
  auto* gateProbe = gate->addComponent<Probe>();
  gateProbe->setEnabled(false);  // callbacks still reach disabled components
  RigidBody* ball = dynamicBox("Ball", {0, 9, 0}, {0.5f, 0.5f, 0.5f});
  SceneObject* ballChild = make("Shell", {0, 9, 0}, &ball->object());
  ballChild->addComponent<SphereCollider>()->setRadius(0.2f);
  auto* ballProbe = ball->object().addComponent<Probe>();
  auto* shellProbe = ballChild->addComponent<Probe>();

  step(200);  // falls through the gate and comes to rest on the ground
  // Two colliders of the ball pass the gate: one enter and one exit for each.
  EXPECT_EQ(gateProbe->triggerEnters, 2);
  EXPECT_EQ(gateProbe->triggerExits, 2);
  EXPECT_EQ(ballProbe->triggerEnters, 2) << "the body's object hears about its child's passage too";
  EXPECT_EQ(ballProbe->triggerExits, 2);
  EXPECT_EQ(shellProbe->triggerEnters, 1);
  EXPECT_EQ(shellProbe->triggerExits, 1);
  ASSERT_FALSE(gateProbe->others.empty());
  EXPECT_EQ(gateProbe->others[0].substr(0, 6), "enter:");
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f);
}

TEST_F(CallbackTest, SwitchingOffInsideATriggerEndsTheOverlap) {
  SceneObject* zone = make("Zone", {0, 0, 0});
  zone->addComponent<BoxCollider>()->setSize({4, 4, 4});
  zone->getComponent<BoxCollider>()->setIsTrigger(true);
  auto* zoneProbe = zone->addComponent<Probe>();
  RigidBody* car = dynamicBox("Car", {0, 0, 0});
  car->setUseGravity(false);
  step(2);
  EXPECT_EQ(zoneProbe->triggerEnters, 1);
  car->object().setActive(false);
  step(2);
  EXPECT_EQ(zoneProbe->triggerExits, 1);
  car->object().setActive(true);
  step(2);
  EXPECT_EQ(zoneProbe->triggerEnters, 2);
  engine().destroy(&car->object());
  step(3);
  EXPECT_EQ(zoneProbe->triggerExits, 1) << "nothing to report for a collider that is gone";
  EXPECT_EQ(world->colliderCount(), 1u);
}

TEST_F(CallbackTest, KinematicBodyTripsStaticTrigger) {
  SceneObject* zone = make("Zone", {3, 0, 0});
  zone->addComponent<BoxCollider>()->setIsTrigger(true);
  auto* probe = zone->addComponent<Probe>();
  RigidBody* mover = dynamicBox("Mover", {0, 0, 0});
  mover->setIsKinematic(true);
  for (int i = 0; i < 60; ++i) {
    mover->transform().setPosition({0.1f * static_cast<float>(i), 0, 0});
    step(1);
  }
  EXPECT_EQ(probe->triggerEnters, 1);
  EXPECT_EQ(probe->triggerExits, 1);
}

TEST_F(CallbackTest, CollisionEnterCarriesRelativeVelocityAndContacts) {
  SceneObject* ground = groundBox(0.0f);
  auto* groundProbe = ground->addComponent<Probe>();
  RigidBody* crate = dynamicBox("Crate", {0, 5.5f, 0});
  auto* crateProbe = crate->object().addComponent<Probe>();
  step(200);
  EXPECT_EQ(crateProbe->collisionEnters, 1) << "resting contact does not repeat the event";
  EXPECT_EQ(groundProbe->collisionEnters, 1);
  const Collision& c = crateProbe->lastCollision;
  EXPECT_EQ(c.collider, ground->getComponent<BoxCollider>());
  EXPECT_EQ(c.rigidbody, nullptr);
  // Dropped from 5 m: about 9.9 m/s at impact; the ground comes up at the crate.
  EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2.0f * 9.81f * 5.0f), 0.3f);
  EXPECT_NEAR(c.relativeVelocity.x, 0.0f, 1e-3f);
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f) << "normals point at the receiver";
  EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
  const Collision& g = groundProbe->lastCollision;
  EXPECT_EQ(g.rigidbody, crate);
  EXPECT_NEAR(g.relativeVelocity.y, -c.relativeVelocity.y, 1e-5f);
  EXPECT_NEAR(g.contacts[0].normal.y, -1.0f, 1e-3f);

  // Lifted off and dropped again: a second impact.
  crate->setPosition({0, 2, 0});
  step(100);
  EXPECT_EQ(crateProbe->collisionEnters, 2);
}

TEST_F(CallbackTest, LayerMatrixDecidesWhoCollides) {
  Layers::setName(8, "Car");
  Layers::setName(9, "Road");
  Layers::setName(11, "Wheel");
  SceneObject* road = groundBox(0.0f);
  road->layer = 9;
  RigidBody* ghost = dynamicBox("Ghost", {0, 2, 0});
  ghost->object().layer = 11;
  RigidBody* solid = dynamicBox("Solid", {5, 2, 0});
  solid->object().layer = 8;
  Layers::ignoreLayerCollision(11, 9);
  EXPECT_TRUE(Layers::getIgnoreLayerCollision(9, 11));
  EXPECT_EQ(Layers::collisionMask(11) & Layers::maskOf(9), 0u);
  step(60);
  EXPECT_LT(ghost->transform().position().y, -1.0f);
  EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.02f);
  // Queries ignore the matrix; they use their own mask.
  EXPECT_TRUE(world->raycast({0, 5, 0}, Vec3::down(), 10, Layers::mask({"Road"})));
  Layers::ignoreLayerCollision(11, 9, false);
  EXPECT_TRUE(Layers::collides(9, 11));
}

TEST(LayersTable, NamesAndMasks) {
  Layers::reset();
  EXPECT_EQ(Layers::nameToLayer("Default"), 0);
  EXPECT_EQ(Layers::nameToLayer("Car"), -1);
  EXPECT_TRUE(Layers::setName(8, "Car"));
  EXPECT_EQ(Layers::layerToName(8), "Car");
  LogCapture log;
  EXPECT_FALSE(Layers::setName(9, "Car")) << "one name, one layer";
  EXPECT_FALSE(Layers::setName(32, "Far"));
  EXPECT_EQ(Layers::mask({"Car", "Missing"}), Layers::maskOf(8));
  EXPECT_EQ(log.count(LogLevel::Error), 2);
  EXPECT_EQ(log.count(LogLevel::Warning), 1);
  EXPECT_EQ(kDefaultRaycastLayers & Layers::maskOf(Layers::nameToLayer("Ignore Raycast")), 0u);
  Layers::reset();
}

}  // namespace
