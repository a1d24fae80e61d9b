/*
 * Checks what ray, line and sphere queries report and which trigger and collision callbacks bodies
 * cause, by building small scenes of known geometry and comparing with numbers worked out by hand.
 * The query tests mostly start from a shared row of three unit boxes and ask the world directly;
 * the mesh tests send seeded random rays through two ways of answering and expect agreement. The
 * callback tests attach probes, advance the simulation by fixed steps and read the counts
 * afterwards. Queries can see a newly made collider without a step, but an object moved through
 * its transform only after one.
 */
#include "engine/core/Log.h"
#include "engine/core/Random.h"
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
    // Names must exist before a mask is built from them: Layers::mask adds no bit for an unknown
    // name, so a mask of "Car" alone would come out empty and its rays would miss everything.
    Layers::setName(8, "Car");
    Layers::setName(10, "Scene");
    // A BoxCollider without setSize is a 1 m cube, so the boxes span x = 1.5 to 2.5, 3.5 to 4.5
    // and 5.5 to 6.5. The distances expected in the tests follow from these faces.
    wall = make("Wall", {2, 0, 0});
    wall->layer = 10;
    wall->addComponent<BoxCollider>();
    zone = make("Zone", {4, 0, 0});
    zone->addComponent<BoxCollider>()->setIsTrigger(true);
    car = make("Car", {6, 0, 0});
    car->layer = 8;
    car->addComponent<BoxCollider>();
    auto* rb = car->addComponent<RigidBody>();
    // Without gravity the car stays at y = 0 through the tests that step the world.
    rb->setUseGravity(false);
  }
  SceneObject* wall = nullptr;
  SceneObject* zone = nullptr;
  SceneObject* car = nullptr;
};

TEST_F(QueryTest, RaycastHonoursMasksTriggersAndDistance) {
  Vec3 from{0, 0, 0};
  // No step has run since the boxes were made: colliders answer queries as soon as they are added.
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
  // Each row takes away the nearest candidate for a different reason. Without the Scene layer the
  // ray passes the wall and meets the zone; with triggers ignored as well it goes on to the car.
  // The Default layer alone holds just the zone, so ignoring triggers leaves nothing, and neither
  // does mask 0.
  const Case cases[] = {
      {kDefaultRaycastLayers, QueryTriggers::Ignore, "Wall"},
      {Layers::mask({"Default", "Car"}), QueryTriggers::Collide, "Zone"},
      {Layers::mask({"Default", "Car"}), QueryTriggers::Ignore, "Car"},
      {Layers::mask({"Car"}), QueryTriggers::Collide, "Car"},
      {Layers::mask({"Default"}), QueryTriggers::Ignore, nullptr},
      {0, QueryTriggers::Collide, nullptr},
  };
  for (const Case& c : cases) {
    // The direction has length 2 on purpose of the check: callers need not pass a unit vector.
    // Only the collider's name is compared here, not the distance.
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
  // The mask leaves the car as the one candidate, and its own body is the one to ignore, so the
  // ray must come back empty.
  EXPECT_FALSE(world->raycastIgnoring(car->getComponent<RigidBody>(), from, {1, 0, 0}, 100,
                                      Layers::mask({"Car"}), QueryTriggers::Collide));
}

// Each expected point comes from plain geometry, so an error from large coordinates, rotation or a
// collision margin would show against the 0.1 mm tolerance.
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
  // The slab's top is at -10.5 + 0.5 = -10, one metre below the ray's start. The samples reach
  // 1500 m from the slab's centre, still inside its half extent of 2000.
  for (float x : {0.37f, 35.0f, 812.6f, -1500.2f}) {
    auto h = world->raycast({x, -9.0f, x * 0.7f}, Vec3::down(), 5);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->point.y, -10.0f, 1e-4f) << x;
  }
  auto t = world->raycast({100.3f, 5, 0}, Vec3::down(), 10);
  ASSERT_TRUE(t);
  // Turned by 45 degrees, the 2 m cube has its upper edge at sqrt(2) above its centre, and the
  // faces fall away from it at 45 degrees. A ray 0.3 to the side therefore lands 0.3 lower, at
  // about 1.114, on a face whose normal has x = y = sqrt(0.5).
  EXPECT_NEAR(t->point.y, std::sqrt(2.0f) - 0.3f, 1e-4f);
  EXPECT_NEAR(t->normal.x, std::sqrt(0.5f), 1e-4f);
  auto b = world->raycast({-100, 0, 5}, Vec3::back(), 10);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->point.z, 1.5f, 1e-4f);
  EXPECT_NEAR(b->normal.z, 1.0f, 1e-4f);
  // The start is 0.5 m above the ball's centre, inside its radius of 1.5. The ray leaves the ball
  // without a hit and meets the slab 10.5 m below, within its reach of 20.
  auto out = world->raycast({-100, 0.5f, 0}, Vec3::down(), 20);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->collider->object().name, "Slab") << "a ray from inside a shape does not see it";
  auto p = world->raycast({0, 0, 90}, Vec3::forward(), 20);
  ASSERT_TRUE(p);
  // Direction 2 lays the capsule along z, and the height of 3 includes the round ends, so the near
  // tip is at 100 - 1.5 = 98.5.
  EXPECT_NEAR(p->point.z, 98.5f, 1e-4f);
}

TEST_F(QueryTest, RaycastAllAndLinecast) {
  // raycastAll must return its hits nearest first; the checks below index into that order.
  auto all = world->raycastAll({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->object().name, "Wall");
  EXPECT_EQ(all[1].collider->object().name, "Zone");
  EXPECT_EQ(all[2].collider->object().name, "Car");
  EXPECT_LT(all[0].distance, all[1].distance);
  EXPECT_EQ(world->raycastAll({0, 0, 0}, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore).size(), 2u);

  EXPECT_FALSE(world->linecast({0, 0, 0}, {1.4f, 0, 0}));
  // Cast from the far end, the line meets the car's outer face first: 6 + 0.5 = 6.5. A linecast
  // runs from its first point to its second, so swapping them changes the answer.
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
  // The sphere reaches from x = 2 to 6 and so cuts into both outer boxes. The lists are compared
  // in order, and the order is not by distance: the zone holds the sphere's centre yet stands
  // second.
  EXPECT_EQ(names(world->overlapSphere({4, 0, 0}, 2.0f)), (V{"Wall", "Zone", "Car"}));
  EXPECT_EQ(names(world->overlapSphere({4, 0, 0}, 2.0f, kAllLayers, QueryTriggers::Ignore)),
            (V{"Wall", "Car"}));
  EXPECT_EQ(names(world->overlapSphere({4, 0, 0}, 2.0f, Layers::mask({"Scene"}))), (V{"Wall"}));
  EXPECT_EQ(names(world->overlapSphere({4, 0, 0}, 0.2f)), (V{"Zone"})) << "inside counts";
  EXPECT_TRUE(world->overlapSphere({4, 3, 0}, 1.0f).empty());
  // A radius of zero finds nothing, even with the centre inside the zone.
  EXPECT_TRUE(world->overlapSphere({4, 0, 0}, 0.0f).empty());
}

TEST_F(QueryTest, IgnoringBodiesLeavesTheStaticColliders) {
  SceneObject* lift = make("Lift", {8, 0, 0});
  lift->addComponent<BoxCollider>();
  lift->addComponent<RigidBody>()->setIsKinematic(true);
  SceneObject* post = make("Post", {10, 0, 0});
  post->addComponent<BoxCollider>();
  auto name = [](const std::optional<RaycastHit>& h) { return h ? h->collider->object().name : "-"; };
  struct Case {
    Vec3 from;
    LayerMask mask;
    QueryTriggers triggers;
    const char* expected;
  };
  // The lift is kinematic and the car dynamic, and both must be skipped: what counts is having a
  // body, not how it moves. The last row starts at x = 5, in the gap between zone and car, so the
  // post is the first static collider ahead.
  const Case cases[] = {
      {{0, 0, 0}, kAllLayers, QueryTriggers::Ignore, "Wall"},
      {{0, 0, 0}, Layers::mask({"Default", "Car"}), QueryTriggers::Collide, "Zone"},
      {{0, 0, 0}, Layers::mask({"Car"}), QueryTriggers::Collide, "-"},  // only the car is on that layer
      {{5, 0, 0}, kAllLayers, QueryTriggers::Ignore, "Post"},           // past the car and the lift
  };
  for (const Case& c : cases) {
    auto h = world->raycast(c.from, {1, 0, 0}, 100, c.mask, c.triggers, QueryBodies::Ignore);
    EXPECT_EQ(name(h), c.expected) << c.from.x << " mask " << c.mask;
  }
  EXPECT_EQ(name(world->raycast({5, 0, 0}, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore)), "Car")
      << "bodies count by default";
  auto wall =
      world->raycast({0, 0, 0}, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore, QueryBodies::Ignore);
  ASSERT_TRUE(wall);
  EXPECT_NEAR(wall->distance, 1.5f, 1e-4f);
  EXPECT_NEAR(wall->normal.x, -1.0f, 1e-4f);
  EXPECT_FALSE(wall->rigidbody);

  std::vector<std::string> all;
  for (auto& h :
       world->raycastAll({0, 0, 0}, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Collide, QueryBodies::Ignore))
    all.push_back(h.collider->object().name);
  EXPECT_EQ(all, (std::vector<std::string>{"Wall", "Zone", "Post"}));
  EXPECT_EQ(
      name(world->linecast({12, 0, 0}, {0, 0, 0}, kAllLayers, QueryTriggers::Ignore, QueryBodies::Ignore)),
      "Post");
  // The sphere spans x = 3.4 to 8.6, touching zone, car and lift but stopping short of the wall
  // (ends at 2.5) and the post (starts at 9.5).
  std::vector<std::string> near;
  for (Collider* c :
       world->overlapSphere({6, 0, 0}, 2.6f, kAllLayers, QueryTriggers::Collide, QueryBodies::Ignore))
    near.push_back(c->object().name);
  EXPECT_EQ(near, (std::vector<std::string>{"Zone"})) << "the car and the lift are bodies";
}

TEST_F(QueryTest, StaticOnlyRaysFollowStaticCollidersThatMoveComeAndGo) {
  auto seen = [&](const Vec3& from) {
    auto h = world->raycast(from, Vec3::down(), 20, kAllLayers, QueryTriggers::Ignore, QueryBodies::Ignore);
    return h ? h->collider->object().name : std::string("-");
  };
  EXPECT_EQ(seen({2, 5, 0}), "Wall");
  // Moving a transform and switching an object differ in timing: the move is seen after a step,
  // while setActive and adding a body change what rays see at once, as the checks without a step
  // in between show.
  wall->transform().setPosition({2, 0, 30});
  EXPECT_EQ(seen({2, 5, 0}), "Wall") << "a transform moved by hand reaches the world at the next step";
  step(1);
  EXPECT_EQ(seen({2, 5, 0}), "-");
  EXPECT_EQ(seen({2, 5, 30}), "Wall");
  wall->setActive(false);
  EXPECT_EQ(seen({2, 5, 30}), "-");
  wall->setActive(true);
  EXPECT_EQ(seen({2, 5, 30}), "Wall") << "joined since the last step, seen at once";
  // A collider that gets a body above it leaves the static colliders.
  wall->addComponent<RigidBody>()->setUseGravity(false);
  EXPECT_EQ(seen({2, 5, 30}), "-");
}

// Heights stay within 0.4 m of zero, so rays that start at y = 0.5 or more begin above the
// surface.
float bumps(float x, float z) { return 0.4f * std::sin(x * 0.35f) * std::cos(z * 0.25f); }

// Over a bumpy road mesh, boxes and a few bodies, a ray that skips bodies finds exactly what the
// full query finds whenever that is static, and never a body.
TEST_F(PhysicsTest, StaticOnlyRaysAgreeWithTheFullQuery) {
  gridMesh("Road", {0, 0, 0}, 40, 2.0f, bumps);
  for (int i = 0; i < 12; ++i) {
    SceneObject* o = make("Block" + std::to_string(i), {i * 6.0f - 33, 1, (i % 3) * 9.0f - 9});
    o->transform().setRotation(Quat::euler(0, i * 17.0f, 0));
    o->addComponent<BoxCollider>()->setSize({2, 2, 3});
  }
  // The cars float with their undersides at y = 1, clear of the road's 0.4 m crests, so the step
  // does not push them about.
  for (int i = 0; i < 5; ++i)
    dynamicBox("Car" + std::to_string(i), {i * 7.0f - 14, 1.5f, 4})->setUseGravity(false);
  step(1);
  Random::seed(11);
  int bodyHits = 0;
  for (int i = 0; i < 300; ++i) {
    // Down and away from points over the middle, so every ray ends on the road.
    Vec3 from{Random::range(-24.0f, 24.0f), Random::range(0.5f, 3.0f), Random::range(-24.0f, 24.0f)};
    // The flattest ray drops 0.3 for each 1 it moves along x. From y = 3 to a hollow at -0.4 it
    // drifts at most 3.4 / 0.3 = 11.3 m per axis and is about 16.4 m long, well within the reach
    // of 30.
    Vec3 dir{Random::range(-1.0f, 1.0f), Random::range(-1.0f, -0.3f), Random::range(-1.0f, 1.0f)};
    auto full = world->raycast(from, dir, 30);
    auto statics =
        world->raycast(from, dir, 30, kDefaultRaycastLayers, QueryTriggers::Collide, QueryBodies::Ignore);
    ASSERT_TRUE(full && statics) << "every ray reaches the road";
    EXPECT_FALSE(statics->rigidbody);
    if (full->rigidbody) {
      ++bodyHits;
      // The full query returns the nearest hit of all, so leaving the bodies out can only move the
      // hit farther away.
      EXPECT_GE(statics->distance, full->distance);
      continue;
    }
    EXPECT_EQ(statics->collider.get(), full->collider.get()) << i;
    // Compared for equality, not within a tolerance: both queries must give the very same numbers
    // for the same static collider.
    EXPECT_EQ(statics->distance, full->distance) << i;
    EXPECT_EQ(statics->normal, full->normal) << i;
  }
  // Guards the test itself: with no body hit, the branch above would pass without having checked
  // anything.
  EXPECT_GT(bodyHits, 0) << "some rays meet a car";
}

// A static mesh this large is cut into pieces; the same mesh on a kinematic body is one tree.
// Both answer rays alike, and a piece boundary never shows.
TEST_F(PhysicsTest, LargeStaticMeshInPiecesAnswersLikeOneTree) {
  gridMesh("Pieces", {0, 0, 0}, 48, 1.0f, bumps);
  SceneObject* whole = gridMesh("Whole", {1000, 0, 0}, 48, 1.0f, bumps);
  whole->addComponent<RigidBody>()->setIsKinematic(true);
  step(1);
  Random::seed(5);
  for (int i = 0; i < 200; ++i) {
    Vec3 from{Random::range(-18.0f, 18.0f), Random::range(0.5f, 3.0f), Random::range(-18.0f, 18.0f)};
    Vec3 dir{Random::range(-0.5f, 0.5f), -1.0f, Random::range(-0.5f, 0.5f)};
    auto a = world->raycast(from, dir, 10);
    // The same ray shifted by 1000 m meets the same bumps, so distances and normals compare
    // directly. Floats near 1000 are about 0.00006 apart, hence the tolerance.
    auto b = world->raycast(from + Vec3{1000, 0, 0}, dir, 10);
    ASSERT_TRUE(a && b) << i;
    EXPECT_EQ(a->collider->object().name, "Pieces");
    EXPECT_EQ(b->collider->object().name, "Whole");
    EXPECT_NEAR(a->distance, b->distance, 1e-4f) << i;
    EXPECT_NEAR((a->normal - b->normal).length(), 0.0f, 1e-4f) << i;
  }
  // A level ray through the bumps meets the surface again and again: one hit for the mesh.
  auto all = world->raycastAll({-23.5f, 0.1f, 0.3f}, {1, 0, 0}, 47);
  // Hits are counted per collider, not per triangle or piece, and the same holds for the sphere
  // queries below.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].collider->object().name, "Pieces");
  EXPECT_EQ(world->overlapSphere({0, 0, 0}, 3.0f).size(), 1u) << "a sphere over several pieces";
  EXPECT_EQ(
      world->overlapSphere({0, 0, 0}, 3.0f, kAllLayers, QueryTriggers::Collide, QueryBodies::Ignore).size(),
      1u);
}

TEST_F(QueryTest, MovedObjectsAreSeenAfterTheStep) {
  car->transform().setPosition({6, 10, 0});
  step(1);
  // The ray starts where the car used to be. Had the car stayed there, the start would lie inside
  // it and the ray would miss; at its new place the underside is at 10 - 0.5 = 9.5.
  auto h = world->raycast({6, 0, 0}, Vec3::up(), 20, Layers::mask({"Car"}));
  ASSERT_TRUE(h);
  EXPECT_NEAR(h->point.y, 9.5f, 1e-4f);
  wall->transform().setPosition({2, 0, 5});
  step(1);
  EXPECT_EQ(world->raycast({0, 0, 5}, {1, 0, 0})->collider->object().name, "Wall");
}

// Starts without the row of boxes, so the events and collider counts come only from what a test
// makes itself.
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

  // At 0.02 s a step this is four seconds. The ball crosses the 1 m gate at 8 to 10 m/s, at most
  // 0.2 m a step, so it cannot jump over it between two steps.
  step(200);  // falls through the gate and comes to rest on the ground
  // Two colliders of the ball pass the gate: one enter and one exit for each.
  EXPECT_EQ(gateProbe->triggerEnters, 2);
  EXPECT_EQ(gateProbe->triggerExits, 2);
  EXPECT_EQ(ballProbe->triggerEnters, 2) << "the body's object hears about its child's passage too";
  EXPECT_EQ(ballProbe->triggerExits, 2);
  // Events go up from a child collider to the body's object but not down: the shell hears of its
  // own collider only, not of the ball's box.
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
  // Switching off counts as leaving, and switching on again inside the zone as a new enter, though
  // the car has not moved.
  step(2);
  EXPECT_EQ(zoneProbe->triggerExits, 1);
  car->object().setActive(true);
  step(2);
  EXPECT_EQ(zoneProbe->triggerEnters, 2);
  engine().destroy(&car->object());
  step(3);
  // Enters and exits need not balance: two enters stand against one exit here, so code that counts
  // who is inside must handle destroyed objects by itself.
  EXPECT_EQ(zoneProbe->triggerExits, 1) << "nothing to report for a collider that is gone";
  EXPECT_EQ(world->colliderCount(), 1u);
}

TEST_F(CallbackTest, KinematicBodyTripsStaticTrigger) {
  SceneObject* zone = make("Zone", {3, 0, 0});
  zone->addComponent<BoxCollider>()->setIsTrigger(true);
  auto* probe = zone->addComponent<Probe>();
  RigidBody* mover = dynamicBox("Mover", {0, 0, 0});
  mover->setIsKinematic(true);
  // The mover goes 0.1 m a step from x = 0 to 5.9 and overlaps the zone while its centre is
  // between 2 and 4, some twenty steps. Those must give a single enter and a single exit.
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
  // A reference into the probe, not a copy, so the checks on it have to come before the second
  // drop below.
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
  // The crate's underside starts 1.5 m up and lands after about 0.55 s, or 28 steps; the rest
  // shows that it settles without a further event.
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
  // Set after the bodies were made but before the first step, like the layers above, and it must
  // still take effect. The pair has no order: it is set as (11, 9) and read back as (9, 11).
  Layers::ignoreLayerCollision(11, 9);
  EXPECT_TRUE(Layers::getIgnoreLayerCollision(9, 11));
  EXPECT_EQ(Layers::collisionMask(11) & Layers::maskOf(9), 0u);
  // In 1.2 s free fall covers about 7 m, which takes the ghost far below the road, while the solid
  // box lands and rests at half its height.
  step(60);
  EXPECT_LT(ghost->transform().position().y, -1.0f);
  EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.02f);
  // Queries ignore the matrix; they use their own mask.
  EXPECT_TRUE(world->raycast({0, 5, 0}, Vec3::down(), 10, Layers::mask({"Road"})));
  Layers::ignoreLayerCollision(11, 9, false);
  EXPECT_TRUE(Layers::collides(9, 11));
}

TEST(LayersTable, NamesAndMasks) {
  // No fixture here, and the layer table is reached through static calls, so the test clears it
  // before and after itself to keep its names from reaching other tests.
  Layers::reset();
  EXPECT_EQ(Layers::nameToLayer("Default"), 0);
  EXPECT_EQ(Layers::nameToLayer("Car"), -1);
  EXPECT_TRUE(Layers::setName(8, "Car"));
  EXPECT_EQ(Layers::layerToName(8), "Car");
  // Counts from here on: the two errors are the duplicate name and layer 32, one past the last of
  // 0 to 31; the warning is the unknown name in the mask, which adds no bit.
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
