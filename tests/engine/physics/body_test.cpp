/*
 * Runs rigid bodies through the real engine loop and compares the result with hand-computed
 * physics. Each test builds objects with the fixture's helpers, advances time with step(), where
 * one call is one 0.02 s frame, and then reads velocities, positions, collider counts or ray hits.
 * Expected values are therefore worked out per step rather than from continuous formulas. Some
 * checks come straight after a setter with no step between, which pins down what must take effect
 * at once and what waits for the next step.
 */
#include <cmath>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace tx;
using txtest::PhysicsTest;
using txtest::Probe;

namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, FallsAndRestsOnBoxAndMeshGround) {
  for (bool mesh : {false, true}) {
    // GoogleTest has already called SetUp once; calling it again resets the engine, so the mesh
    // round does not start with the box ground and crate of the round before.
    SetUp();
    if (mesh)
      groundMesh(0.0f);
    else
      groundBox(0.0f);
    RigidBody* rb = dynamicBox("Crate", {0, 3, 0});
    step(10);
    EXPECT_LT(rb->velocity().y, -1.0f) << "falls under gravity";
    // Together 200 steps, or 4 s. The crate's underside starts 2.5 m up and lands after about 0.7
    // s, so the rest is time to settle. A 1 m cube then has its centre at y = 0.5.
    step(190);
    Vec3 p = rb->transform().position();
    EXPECT_NEAR(p.y, 0.5f, 0.02f) << (mesh ? "mesh" : "box");
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.z, 0.0f, 0.01f);
    EXPECT_LT(rb->velocity().length(), 0.01f);
    EXPECT_EQ(rb->position(), p);
  }
}

TEST_F(BodyTest, CratesRestOnALargeMeshCutInPieces) {
  // 64 x 64 one-metre cells: the mesh is cut into pieces, and cut first through x = 0 and z = 0.
  SceneObject* road = gridMesh("Road", {0, 0, 0}, 64, 1.0f, [](float, float) { return 0.0f; });
  auto* roadProbe = road->addComponent<Probe>();
  // With crates 1.2 m wide, the first three spots straddle x = 0, z = 0 or both, where the first
  // cuts run. The other two lie away from those lines, and 29 + 0.6 still stays within the mesh's
  // 32 m half width.
  const Vec3 spots[] = {{0, 2, 0}, {0, 2, 11.3f}, {-20.6f, 2, 0}, {13.2f, 2, -17.8f}, {29, 2, 29}};
  std::vector<RigidBody*> crates;
  std::vector<Probe*> probes;
  for (const Vec3& at : spots) {
    crates.push_back(dynamicBox("Crate", at, {1.2f, 1, 1.2f}));
    probes.push_back(crates.back()->object().addComponent<Probe>());
  }
  step(150);
  for (size_t i = 0; i < crates.size(); ++i) {
    Vec3 p = crates[i]->transform().position();
    EXPECT_NEAR(p.y, 0.5f, 0.02f) << i;
    EXPECT_NEAR(p.x, spots[i].x, 0.01f) << i;
    EXPECT_NEAR(p.z, spots[i].z, 0.01f) << i;
    EXPECT_LT(crates[i]->velocity().length(), 0.01f) << i;
    EXPECT_EQ(probes[i]->collisionEnters, 1) << "one landing, however many pieces it touches; crate " << i;
  }
  // The road's probe must also get one enter per crate, not one per piece of mesh touched.
  EXPECT_EQ(roadProbe->collisionEnters, static_cast<int>(crates.size()));
}

TEST_F(BodyTest, FreeFallMatchesGravity) {
  RigidBody* rb = dynamicBox("Crate", {0, 100, 0});
  step(50);  // one second
  // Fifty steps each take 0.1962 m/s off the speed, 9.81 in all. With velocity updated before
  // position, the fall is 9.81 * 0.0004 * (1 + 2 + ... + 50) = 5.003 m, against 4.905 m in closed
  // form.
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
  // Semi-implicit steps fall a little further than the closed form.
  EXPECT_NEAR(rb->transform().position().y, 100.0f - 0.5f * 9.81f - 0.5f * 9.81f * 0.02f, 1e-3f);
}

TEST_F(BodyTest, DragScalesVelocityEveryStep) {
  RigidBody* rb = dynamicBox("Puck", {0, 10, 0});
  rb->setUseGravity(false);
  rb->setDrag(1.0f);
  rb->setAngularDrag(2.0f);
  rb->setVelocity({10, 0, 0});
  rb->setAngularVelocity({0, 1, 0});
  step(1);
  // Drag divides the velocity by 1 + drag * dt, here 1.02, giving 9.804 after one step. The
  // angular drag of 2 likewise divides the spin by 1.04 per step.
  EXPECT_NEAR(rb->velocity().x, 10.0f / 1.02f, 1e-4f);
  step(9);
  EXPECT_NEAR(rb->velocity().x, 10.0f / std::pow(1.02f, 10.0f), 1e-3f);
  EXPECT_NEAR(rb->angularVelocity().y, 1.0f / std::pow(1.04f, 10.0f), 1e-3f);
}

TEST_F(BodyTest, ForceModes) {
  struct Case {
    ForceMode mode;
    float expected;  // speed after one step from a push of 10 on a 2 kg body
    bool atOnce;
  };
  // Expected speeds are 0.1, 0.2, 5 and 10 m/s. Only Force and Impulse divide by the 2 kg mass,
  // and only Force and Acceleration are scaled by the time step.
  const Case cases[] = {{ForceMode::Force, 10.0f / 2.0f * 0.02f, false},
                        {ForceMode::Acceleration, 10.0f * 0.02f, false},
                        {ForceMode::Impulse, 10.0f / 2.0f, true},
                        {ForceMode::VelocityChange, 10.0f, true}};
  for (const Case& c : cases) {
    SetUp();
    RigidBody* rb = dynamicBox("Puck", {0, 10, 0}, {1, 1, 1}, 2.0f);
    rb->setUseGravity(false);
    step(1);
    rb->addForce({10, 0, 0}, c.mode);
    // Read before any step: impulses and velocity changes show in the velocity immediately, while
    // forces and accelerations wait for the next step.
    EXPECT_NEAR(rb->velocity().x, c.atOnce ? c.expected : 0.0f, 1e-5f) << static_cast<int>(c.mode);
    step(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-5f) << static_cast<int>(c.mode);
    step(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-5f) << "forces last one step only";
  }
}

TEST_F(BodyTest, TorqueModesAndFrozenRotation) {
  RigidBody* rb = dynamicBox("Spinner", {0, 10, 0}, {1, 1, 1}, 6.0f);
  rb->setUseGravity(false);
  rb->setAngularDrag(0);
  step(1);
  // A 1 m cube of 6 kg has I = 1 about each axis.
  EXPECT_NEAR(rb->inertiaTensor().y, 1.0f, 1e-4f);
  rb->addTorque({0, 2, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb->angularVelocity().y, 2.0f, 1e-5f);
  // An acceleration skips the inertia but still acts over one step: 5 * 0.02 = 0.1 on top of the 2
  // rad/s already there.
  rb->addRelativeTorque({0, 5, 0}, ForceMode::Acceleration);
  step(1);
  EXPECT_NEAR(rb->angularVelocity().y, 2.0f + 5.0f * 0.02f, 1e-4f);
  rb->setMaxAngularVelocity(1.0f);
  // Lowering the limit clamps the current spin of 2.1 rad/s at once, without a step.
  EXPECT_NEAR(rb->angularVelocity().length(), 1.0f, 1e-5f);
  rb->setFreezeRotation(true);
  rb->setAngularVelocity({});
  // With unit inertia this impulse would give 3 rad/s about each axis if rotation were not frozen.
  rb->addTorque({3, 3, 3}, ForceMode::Impulse);
  step(1);
  EXPECT_NEAR(rb->angularVelocity().length(), 0.0f, 1e-6f);
}

TEST_F(BodyTest, CentreOfMassFromCollidersAndSetByHand) {
  SceneObject* car = make("Car", {0, 10, 0});
  car->addComponent<BoxCollider>()->setSize({1, 1, 1});
  SceneObject* nose = make("Nose", {0, 0, 0}, car);
  // make() sets a world position, so the offset from the car is set separately in local space.
  nose->transform().setLocalPosition({0, 0, 2});
  nose->addComponent<BoxCollider>()->setSize({1, 1, 1});
  auto* rb = car->addComponent<RigidBody>();
  rb->setUseGravity(false);
  rb->setAngularDrag(0);
  step(1);
  // Two equal cubes: the centre lies half way.
  EXPECT_NEAR(rb->centerOfMass().z, 1.0f, 1e-5f);
  EXPECT_NEAR(rb->worldCenterOfMass().z, 1.0f, 1e-5f);

  // The centre is given in the body's local space and replaces the collider-derived one entirely:
  // world y becomes 10 - 0.5 and z returns to 0.
  rb->setCenterOfMass({0, -0.5f, 0});
  EXPECT_NEAR(rb->worldCenterOfMass().y, 9.5f, 1e-5f);
  EXPECT_NEAR(rb->worldCenterOfMass().z, 0.0f, 1e-5f);
  step(1);
  EXPECT_NEAR(rb->transform().position().y, 10.0f, 1e-5f) << "moving the centre does not move the object";

  // A push through the centre of mass moves without turning; one beside it turns.
  rb->addForceAtPosition({0, 0, 10}, rb->worldCenterOfMass(), ForceMode::Impulse);
  EXPECT_NEAR(rb->angularVelocity().length(), 0.0f, 1e-6f);
  // The lever arm (1, 0, 0) crossed with the push (0, 0, 10) gives (0, -10, 0), hence the negative
  // spin about y.
  rb->addForceAtPosition({0, 0, 10}, rb->worldCenterOfMass() + Vec3{1, 0, 0}, ForceMode::Impulse);
  EXPECT_LT(rb->angularVelocity().y, -0.1f);
  Vec3 p = rb->worldCenterOfMass() + Vec3{1, 0, 0};
  Vec3 expected = rb->velocity() + rb->angularVelocity().cross(Vec3{1, 0, 0});
  EXPECT_NEAR((rb->getPointVelocity(p) - expected).length(), 0.0f, 1e-5f);

  rb->resetCenterOfMass();
  EXPECT_NEAR(rb->centerOfMass().z, 1.0f, 1e-5f);
}

TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndPushes) {
  RigidBody* pusher = dynamicBox("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
  pusher->setIsKinematic(true);
  groundBox();
  RigidBody* ball = dynamicBox("Ball", {0, 0.5f, 0}, {1, 1, 1});
  step(5);
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-6f) << "no gravity on a kinematic body";
  pusher->addForce({0, 1000, 0}, ForceMode::Impulse);
  for (int i = 0; i < 100; ++i) {
    // Moving 0.05 m per 0.02 s step amounts to 2.5 m/s. The last position is x = 1.95, well past
    // where the ball started.
    pusher->transform().setPosition({-3.0f + 0.05f * static_cast<float>(i), 0.5f, 0});
    step(1);
  }
  EXPECT_NEAR(pusher->velocity().x, 2.5f, 1e-3f) << "its velocity comes from its movement";
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-6f);
  EXPECT_GT(ball->transform().position().x, 1.4f) << "the dynamic box was pushed along";

  // Back to dynamic: gravity takes it again.
  pusher->transform().setPosition({-20, 5, 0});
  pusher->setIsKinematic(false);
  step(10);
  EXPECT_LT(pusher->transform().position().y, 4.9f);
}

TEST_F(BodyTest, TeleportByTransformKeepsVelocity) {
  RigidBody* rb = dynamicBox("Crate", {0, 10, 0});
  rb->setUseGravity(false);
  rb->setVelocity({1, 0, 0});
  step(1);
  // The move must not be read as motion: one more step at 1 m/s adds just 0.02 m to the new
  // position.
  rb->transform().setPosition({50, 10, 0});
  step(1);
  EXPECT_NEAR(rb->transform().position().x, 50.02f, 1e-4f);
  rb->setPosition({-5, 10, 0});
  EXPECT_EQ(world->raycast({-5, 20, 0}, Vec3::down(), 20)->collider.get(), rb->getComponent<BoxCollider>())
      << "setPosition reaches the world at once";
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-6f);
}

TEST_F(BodyTest, ExplosionPushesAwayAndFadesWithDistance) {
  RigidBody* nearBox = dynamicBox("Near", {2, 0, 0});
  RigidBody* farBox = dynamicBox("Far", {-6, 0, 0});
  RigidBody* outside = dynamicBox("Outside", {0, 0, 20});
  for (RigidBody* rb : {nearBox, farBox, outside}) rb->setUseGravity(false);
  step(1);
  // The push falls off linearly to zero at the 10 m radius, measured to the nearest point of the
  // box and not its centre. The far box gets 100 * (1 - 0.55) = 45; the outside one, 19.5 m away,
  // gets nothing.
  for (RigidBody* rb : {nearBox, farBox, outside})
    rb->addExplosionForce(100, {0, 0, 0}, 10, 0, ForceMode::Impulse);
  EXPECT_GT(nearBox->velocity().x, 0);
  EXPECT_LT(farBox->velocity().x, 0);
  // Nearest points 1.5 m and 5.5 m away.
  EXPECT_NEAR(farBox->velocity().x, -45.0f, 1e-3f);
  EXPECT_EQ(outside->velocity().length(), 0.0f);
  // Nearest point of the near box is 1.5 m away: 100 * (1 - 0.15) / 1 kg.
  EXPECT_NEAR(nearBox->velocity().x, 85.0f, 1e-3f);
}

TEST_F(BodyTest, BadValuesAreRefusedAndLogged) {
  RigidBody* rb = dynamicBox("Crate", {0, 1, 0}, {1, 1, 1}, 5.0f);
  LogCapture log;
  rb->setMass(0);
  rb->setMass(-3);
  EXPECT_EQ(rb->mass(), 5.0f);
  EXPECT_EQ(log.count(LogLevel::Error), 2);
  auto* mc = make("Broken", {0, 0, 0})->addComponent<MeshCollider>();
  // Each call breaks a different rule: an index beyond the two vertices, then an index count that
  // is not a multiple of three. A refused mesh leaves the collider with no triangles.
  EXPECT_FALSE(mc->setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}));
  EXPECT_FALSE(mc->setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}));
  EXPECT_EQ(mc->triangleCount(), 0u);
  EXPECT_TRUE(log.contains(LogLevel::Error, "index 2 points at vertex 2 of 2"));
  step(1);  // an empty mesh is skipped, not a crash
  EXPECT_TRUE(log.contains(LogLevel::Warning, "has no triangles"));
}

TEST_F(BodyTest, DisabledAndDestroyedPartsLeaveTheWorld) {
  groundBox();
  RigidBody* rb = dynamicBox("Crate", {0, 0.5f, 0});
  step(1);
  EXPECT_EQ(world->bodyCount(), 1u);
  EXPECT_EQ(world->colliderCount(), 2u);
  rb->getComponent<BoxCollider>()->setEnabled(false);
  // In 0.4 s the body falls about 0.82 m from y = 0.5, enough to bring its centre below the
  // ground's top.
  step(20);
  EXPECT_LT(rb->transform().position().y, 0.0f) << "without its collider the body falls through";
  rb->object().setActive(false);
  // Deactivating takes the body out without waiting for a step. The one collider left is the
  // ground, as the crate's was already disabled.
  EXPECT_EQ(world->bodyCount(), 0u);
  EXPECT_EQ(world->colliderCount(), 1u);
  engine().destroy(&rb->object());
  step(1);
  EXPECT_EQ(world->colliderCount(), 1u);
  EXPECT_FALSE(world->raycast({0, 10, 0}, Vec3::down(), 20)->rigidbody);
}

TEST_F(BodyTest, InstantiatedTemplatesGetTheirOwnBodies) {
  groundBox();
  SceneObject& proto = *engine().templateScene().createObject("CrateTemplate");
  proto.addComponent<BoxCollider>();
  proto.addComponent<RigidBody>()->setMass(3);
  SceneObject* a = engine().instantiate(proto, {0, 2, 0}, Quat{});
  SceneObject* b = engine().instantiate(proto, {5, 2, 0}, Quat{});
  step(100);
  EXPECT_EQ(world->bodyCount(), 2u);
  EXPECT_NEAR(a->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(b->transform().position().x, 5.0f, 1e-3f);
  EXPECT_EQ(b->getComponent<RigidBody>()->mass(), 3.0f);
  EXPECT_EQ(proto.getComponent<RigidBody>()->velocity(), Vec3{}) << "the template is never simulated";
}

TEST_F(BodyTest, SceneUnloadEmptiesTheWorld) {
  groundBox();
  dynamicBox("Crate", {0, 2, 0});
  step(2);
  engine().registerScene("Other", [](Scene& s) {
    s.createObject("Floor")->addComponent<BoxCollider>()->setSize({10, 1, 10});
  });
  engine().loadScene("Other");
  step(2);
  // The fixture's world pointer was taken from the first scene, so the new scene's world has to be
  // fetched afresh.
  PhysicsWorld* now = PhysicsWorld::active();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->colliderCount(), 1u);
  EXPECT_EQ(now->bodyCount(), 0u);
}

TEST_F(BodyTest, DetachedChildColliderStaysBehindAsStatic) {
  RigidBody* rb = dynamicBox("Truck", {0, 10, 0});
  SceneObject* part = make("Part", {3, 10, 0}, &rb->object());
  part->addComponent<BoxCollider>();
  step(1);
  // A child's collider belongs to the parent's body, so two equal boxes at x = 0 and x = 3 balance
  // at 1.5.
  EXPECT_NEAR(rb->centerOfMass().x, 1.5f, 1e-4f);
  part->transform().setParent(nullptr);
  float left = part->transform().position().y;
  step(30);
  EXPECT_LT(rb->transform().position().y, 9.0f);
  // Compared exactly, since a static part must not move at all while the truck falls away.
  EXPECT_EQ(part->transform().position().y, left);
  EXPECT_NEAR(rb->centerOfMass().x, 0.0f, 1e-4f);
  auto hit = world->raycast({3, 20, 0}, Vec3::down(), 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), part);
  EXPECT_FALSE(hit->rigidbody);
}

TEST_F(BodyTest, KeptAliveBodiesCarryOnAfterALoad) {
  RigidBody* rb = dynamicBox("Survivor", {0, 100, 0});
  engine().dontDestroyOnLoad(rb->object());
  step(5);
  engine().registerScene("Next", [](Scene&) {});
  engine().loadScene("Next");
  step(1);
  // Five steps before the load and one after make six steps of gravity; a velocity reset by the
  // load would leave only one.
  EXPECT_NEAR(rb->velocity().y, -6 * 9.81f * 0.02f, 1e-4f) << "keeps falling as it was";
  step(44);
  EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
  // The survivor is now counted in the keep-alive scene's own world, not in that of the scene just
  // loaded.
  EXPECT_EQ(engine().keepAliveScene().extension<PhysicsWorld>().bodyCount(), 1u);
}

}  // namespace
