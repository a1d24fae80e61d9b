/*
 * Drives agents over small meshes made in memory and checks where they go, how fast, and what they
 * report. Two ways of moving are covered: an agent that moves its own object, and one that follows
 * an object which a component pushes along the agent's desired velocity. A typical test builds its
 * mesh, places agents, sets destinations and then runs frames of 0.02 s before judging the result.
 * The order matters: an agent off the mesh refuses a destination, and a new mesh or a moved object
 * is taken up on the next frame.
 */
#include <cmath>

#include "engine/core/Log.h"
#include "tests/engine/nav/NavFixture.h"

using namespace tx;
using navtest::flatRadius;
using navtest::Mover;
using navtest::NavTest;
using navtest::Soup;

namespace {

// One NaN or infinity in a position or velocity would spread through the steps that follow, so the
// tests look for it at each step.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Leaves out the height, because a driven object keeps its own y while the mesh lies at 0.
float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Sets its agent's destination to the target's position every step and drives towards it.
class Chaser : public Component {
  TX_COMPONENT(Chaser)
 public:
  Ref<NavAgent> agent;
  Ref<SceneObject> target;
  // Counts the steps whose destination was turned down, so that a single refusal during a long
  // chase still shows at the end.
  int refused = 0;
  void onPhysicsStep() override {
    if (!agent || !target) return;
    // The destination is set before the velocity is read, so this step already drives towards the
    // target's present place.
    if (!agent->setDestination(target->transform().position())) ++refused;
    transform().setPosition(transform().position() + agent->desiredVelocity() * tx::clock().deltaTime);
  }
};

class AgentTest : public NavTest {
 protected:
  // The ASSERT leaves only this helper when it fails; the calling test carries on.
  void buildSquare() {
    Soup s = navtest::squareWithHole();
    ASSERT_TRUE(world->build(s.vertices, s.indices));
  }
  // A tracking agent whose object is moved along the desired velocity, like an AI car.
  NavAgent* driven(const char* name, const Vec3& p, float speed) {
    // With false the agent follows its object, so the Mover added below is the one thing that
    // moves it.
    NavAgent* a = agentAt(name, p, false);
    a->speed = speed;
    a->object().addComponent<Mover>()->agent = a;
    return a;
  }
};

TEST_F(AgentTest, DrivenAgentGoesRoundTheHoleToItsDestination) {
  buildSquare();
  NavAgent* a = driven("Car", {-60, 0.4f, 0}, 10.0f);
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->setDestination({60, 0, 0}));
  EXPECT_TRUE(a->hasPath());
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
  EXPECT_NEAR(a->desiredVelocity().length(), 10.0f, 1e-3f) << "ready at once";
  // The route bends 1 m outside the hole's corners: (-60, 0) to (-21, 21) is hypot(39, 21) = 44.3
  // m, then 42 m along the side, then 44.3 m again, about 130.6 m in all.
  EXPECT_NEAR(a->remainingDistance(), 2 * std::hypot(39.0f, 21.0f) + 42.0f, 3.0f);
  // The dot product of two unit vectors is 1 when they point the same way; 1e-4 below that is less
  // than one degree.
  Vec3 toCorner = (a->steeringTarget() - a->nextPosition()).normalized();
  EXPECT_NEAR(a->desiredVelocity().normalized().dot(toCorner), 1.0f, 1e-4f) << "towards the next corner";

  int steps = 0;
  // A desired velocity of zero is the sign of arrival. The cap of 2000 steps ends the loop for an
  // agent that never arrives.
  for (; steps < 2000 && a->desiredVelocity().length() > 0.0f; ++steps) {
    step();
    Vec3 p = a->object().transform().position();
    ASSERT_FALSE(std::fabs(p.x) < 20.0f && std::fabs(p.z) < 20.0f) << "drove into the hole at step " << steps;
    ASSERT_TRUE(a->isOnNavMesh());
  }
  // 130.6 m at 10 m/s take 13.1 s, about 653 steps of 0.02 s; the rest of the 800 is room for
  // braking.
  EXPECT_LT(steps, 800);
  Vec3 end = a->object().transform().position();
  EXPECT_LT(flatDistance(end, {60, 0, 0}), 0.1f);
  EXPECT_LT(a->remainingDistance(), 0.1f);
  EXPECT_TRUE(a->hasPath()) << "the path stays after arriving";
  EXPECT_NEAR(a->nextPosition().y, 0.0f, 0.1f) << "the simulated position keeps to the mesh";
}

TEST_F(AgentTest, SelfMovingAgentMovesAndTurnsItsObject) {
  buildSquare();
  NavAgent* a = agentAt("Walker", {-60, 0, 0}, true);
  // agentAt switches turning off, so it has to be switched on again here.
  a->updateRotation = true;
  a->speed = 8.0f;
  a->angularSpeed = 360.0f;
  ASSERT_TRUE(a->setDestination({60, 0, 0}));
  step(50);
  Transform& t = a->object().transform();
  EXPECT_GT(a->velocity().length(), 7.0f) << "accelerated";
  // A dot product of 0.95 allows about 18 degrees between facing and moving.
  EXPECT_GT(t.forward().dot(a->velocity().normalized()), 0.95f) << "faces where it goes";
  // Ends 5 cm before the goal, when the walker may still be rolling; the 20 steps after the loop
  // give it 0.4 s to come to rest.
  for (int i = 0; i < 1500 && a->remainingDistance() > 0.05f; ++i) {
    step();
    Vec3 p = t.position();
    ASSERT_FALSE(std::fabs(p.x) < 20.0f && std::fabs(p.z) < 20.0f);
  }
  EXPECT_LT(flatDistance(t.position(), {60, 0, 0}), 0.1f);
  step(20);
  EXPECT_LT(a->velocity().length(), 0.01f) << "stopped at the end";
}

TEST_F(AgentTest, AnObjectCreepingByLessThanAMillimetreAStepIsStillFollowed) {
  Soup s = navtest::strip(-50, 50, 8.0f);
  ASSERT_TRUE(world->build(s.vertices, s.indices));
  NavAgent* a = agentAt("Creeper", {0, 0, 0}, false);
  ASSERT_TRUE(a->setDestination({40, 0, 0}));
  Transform& t = a->object().transform();
  for (int i = 0; i < 100; ++i) {
    // Each move is too small to notice on its own, but 100 of them add up to 0.04 m. An agent that
    // dropped such moves would end 40 times the allowed millimetre behind.
    t.setPosition(t.position() + Vec3{0.0004f, 0, 0});
    step();
    // Setting the same destination again each step must not hide the creeping either.
    ASSERT_TRUE(a->setDestination({40, 0, 0}));
  }
  EXPECT_NEAR(t.position().x, 0.04f, 1e-4f);
  EXPECT_NEAR(a->nextPosition().x, t.position().x, 1e-3f) << "a millimetre behind at most";
  EXPECT_NEAR(a->remainingDistance(), 40.0f - a->nextPosition().x, 0.01f);
}

TEST_F(AgentTest, NavigatorOnACarFollowsTheRingRoad) {
  // Chosen so that the centre line is 1500 m long: r is about 238.7 m, and the road runs from
  // about 232.7 m to 244.7 m.
  const float r = 1500.0f / (2 * kPi), w = 12.0f;
  Soup s = navtest::ring(r, w, 256);
  ASSERT_TRUE(world->build(s.vertices, s.indices));
  // The agent rides on a child at the front axle; the car body is what moves.
  SceneObject* car = scene->createObject("Car");
  car->transform().setPosition({r, 0.5f, 0});
  car->transform().setRotation(Quat::lookRotation({0, 0, 1}));
  SceneObject* nav = car->createChild("Navigator");
  // The Mover never turns the car, so the child stays 1.4 m ahead in world z all the way round.
  // That is why the checks measure the child and not the car.
  nav->transform().setLocalPosition({0, -0.2f, 1.4f});
  auto* agent = nav->addComponent<NavAgent>();
  agent->updatePosition = agent->updateRotation = false;
  agent->radius = 1.0f;
  agent->speed = 30.0f;
  // The Mover sits on the parent: the child's velocity pushes the car, and the car carries the
  // child along.
  car->addComponent<Mover>()->agent = agent;
  // Half a lap is about 750 m, which takes 25 s or 1250 steps at 30 m/s, within the 2000 allowed.
  ASSERT_TRUE(agent->setDestination({-r, 0, 0}));
  for (int i = 0; i < 2000 && agent->desiredVelocity().length() > 0.0f; ++i) {
    step();
    float pr = flatRadius(nav->transform().position());
    ASSERT_GT(pr, r - w / 2) << "step " << i;
    ASSERT_LT(pr, r + w / 2) << "step " << i;
  }
  EXPECT_LT(flatDistance(nav->transform().position(), {-r, 0, 0}), 0.2f);
}

TEST_F(AgentTest, TwoAgentsMeetingOnANarrowRoadStayFinite) {
  Soup s = navtest::strip(-50, 50, 4.0f);
  ASSERT_TRUE(world->build(s.vertices, s.indices));
  // The same meeting is run with A and B moving themselves and then with both driven; C and D move
  // themselves in both rounds.
  for (bool selfMoving : {true, false}) {
    NavAgent* a = selfMoving ? agentAt("A", {-40, 0, 0}, true) : driven("A", {-40, 0, 0}, 5.0f);
    NavAgent* b = selfMoving ? agentAt("B", {40, 0, 0}, true) : driven("B", {40, 0, 0}, 5.0f);
    // Two more that start on the very same spot.
    NavAgent* c = agentAt("C", {0, 0, 0.3f}, true);
    // At distance zero there is no direction in which to push the two apart, and normalising a
    // zero offset is a classic source of NaN.
    NavAgent* d = agentAt("D", {0, 0, 0.3f}, true);
    ASSERT_TRUE(a->setDestination({40, 0, 0}));
    ASSERT_TRUE(b->setDestination({-40, 0, 0}));
    ASSERT_TRUE(c->setDestination({-30, 0, 0}));
    ASSERT_TRUE(d->setDestination({-30, 0, 0}));
    for (int i = 0; i < 1500; ++i) {
      step();
      for (NavAgent* x : {a, b, c, d}) {
        ASSERT_TRUE(finite(x->object().transform().position())) << x->object().name << " step " << i;
        ASSERT_TRUE(finite(x->desiredVelocity())) << x->object().name << " step " << i;
        ASSERT_TRUE(finite(x->velocity())) << x->object().name << " step " << i;
        ASSERT_TRUE(finite(x->nextPosition())) << x->object().name << " step " << i;
      }
    }
    EXPECT_GT(flatDistance(c->object().transform().position(), d->object().transform().position()), 0.5f)
        << "the pair that started together was parted";
    for (NavAgent* x : {a, b, c, d}) {
      EXPECT_TRUE(x->isOnNavMesh());
      // Agents left from the first round would crowd the road in the second, so they are destroyed
      // and a frame is run before new ones are placed.
      engine().destroy(&x->object());
    }
    step();
  }
}

TEST_F(AgentTest, OffTheMeshKeepsTheLastDesiredVelocity) {
  buildSquare();
  {
    // The capture lives in its own block so that its count covers the lost agent alone.
    LogCapture log;
    NavAgent* lost = agentAt("Lost", {500, 0, 500}, false);
    EXPECT_FALSE(lost->isOnNavMesh());
    EXPECT_FALSE(lost->setDestination({60, 0, 0}));
    EXPECT_FALSE(lost->setDestination({60, 0, 0}));
    EXPECT_EQ(log.count(LogLevel::Warning), 1) << "warned once, not every step";
    EXPECT_TRUE(log.contains("not on the navigation mesh"));
    EXPECT_FALSE(lost->hasPath());
    EXPECT_TRUE(std::isinf(lost->remainingDistance()));
  }

  NavAgent* a = agentAt("Car", {-60, 0, -60}, false);
  ASSERT_TRUE(a->setDestination({60, 0, -60}));
  step(5);
  Vec3 last = a->desiredVelocity();
  // Makes sure the velocity is not zero; otherwise the equality check further down would prove
  // nothing.
  ASSERT_GT(last.x, 3.0f);
  // Off the road, well beyond the verge.
  a->object().transform().setPosition({-60, 0, -130});
  // The ground ends at z = -100, so the object is now 30 m outside. The later move to -101.5 is
  // only 1.5 m outside.
  step();
  EXPECT_FALSE(a->isOnNavMesh());
  // Compared exactly: the old value is held, not worked out anew.
  EXPECT_EQ(a->desiredVelocity(), last);
  // A point just off the edge still counts as on the mesh: the car on the verge steers back.
  a->object().transform().setPosition({-60, 0, -101.5f});
  step();
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_GT(a->desiredVelocity().z, 0.0f) << "back towards the road";

  LogCapture log;
  EXPECT_FALSE(a->setDestination({0, 0, 0})) << "inside the hole, beyond the search box";
  EXPECT_TRUE(log.contains("not near the navigation mesh"));
  // NaN compares false with every number, so a plain range test could let it through; it has to be
  // refused as well.
  EXPECT_FALSE(a->setDestination({std::nanf(""), 0, 0}));
}

TEST_F(AgentTest, PutBackOnTheTrackItPlansAgainFromThere) {
  buildSquare();
  NavAgent* a = driven("Car", {-60, 0, 0}, 10.0f);
  ASSERT_TRUE(a->setDestination({60, 0, 0}));
  step(10);
  // The car is reset far along the track.
  a->object().transform().setPosition({60, 0.5f, -60});
  // The agent learns of the jump on the next frame, from its object's new position.
  step();
  EXPECT_TRUE(a->isOnNavMesh());
  // The Mover may already have driven 10 * 0.02 = 0.2 m in that frame, hence the half metre.
  EXPECT_LT(flatDistance(a->nextPosition(), {60, 0, -60}), 0.5f);
  ASSERT_TRUE(a->hasPath());
  EXPECT_GT(a->desiredVelocity().z, 9.0f) << "straight on to the destination";
  // From (60, -60) to (60, 0) is 60 m straight ahead, while the old route still had well over 100
  // m to go.
  EXPECT_NEAR(a->remainingDistance(), 60.0f, 1.0f);
}

TEST_F(AgentTest, WarpMovesTheAgentAndItsObject) {
  buildSquare();
  NavAgent* a = agentAt("Walker", {-60, 0, 0}, true);
  ASSERT_TRUE(a->setDestination({60, 0, 0}));
  // A warp takes effect without a frame: the position and the new route are checked straight after
  // the call.
  EXPECT_TRUE(a->warp({80, 2, 80}));
  EXPECT_LT(flatDistance(a->object().transform().position(), {80, 0, 80}), 1e-3f);
  EXPECT_NEAR(a->object().transform().position().y, 0.0f, 0.1f) << "onto the mesh";
  EXPECT_NEAR(a->remainingDistance(), std::hypot(20.0f, 80.0f), 1.0f) << "planned again from there";

  NavAgent* t = agentAt("Car", {-60, 0, 0}, false);
  EXPECT_TRUE(t->warp({-50, 0.5f, 10}));
  EXPECT_EQ(t->object().transform().position(), Vec3(-50, 0.5f, 10)) << "a followed object keeps its height";

  LogCapture log;
  // 400 m beyond the edge there is no ground to land on, so the call fails and the place from the
  // earlier warp must remain.
  EXPECT_FALSE(a->warp({500, 0, 0}));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "warp"));
  EXPECT_LT(flatDistance(a->object().transform().position(), {80, 0, 80}), 1e-3f) << "stays put";
}

TEST_F(AgentTest, BrakesOnTheLastStretchAndStopsShort) {
  Soup s = navtest::strip(-50, 50, 12.0f);
  ASSERT_TRUE(world->build(s.vertices, s.indices));
  struct Case {
    float stoppingDistance;
  } cases[] = {{0.0f}, {5.0f}};
  for (const Case& c : cases) {
    NavAgent* a = driven("Car", {-30, 0, 0}, 10.0f);
    a->acceleration = 8.0f;
    a->stoppingDistance = c.stoppingDistance;
    ASSERT_TRUE(a->setDestination({20, 0, 0}));
    for (int i = 0; i < 1000 && a->desiredVelocity().length() > 0.0f; ++i) {
      float rest = a->remainingDistance() - c.stoppingDistance;
      float v = a->desiredVelocity().length();
      // Speed v needs v² / (2a) metres to stop. With a = 8, 10 m/s needs 6.25 m, and with 4 m left
      // the limit is sqrt(64) = 8 m/s.
      ASSERT_LE(v, std::sqrt(2 * 8.0f * std::max(rest, 0.0f)) + 1e-3f) << "brakes in time";
      ASSERT_LE(v, 10.0f + 1e-4f);
      step();
    }
    // A stopping distance of 5 means standing still near x = 15 with 5 m of path left.
    EXPECT_NEAR(a->remainingDistance(), c.stoppingDistance, 0.06f);
    EXPECT_EQ(a->desiredVelocity(), Vec3{});
    engine().destroy(&a->object());
    step();
  }
}

TEST_F(AgentTest, ChaserFollowsAMovingTarget) {
  buildSquare();
  NavAgent* runner = agentAt("Runner", {60, 0, -60}, true);
  runner->speed = 4.0f;
  ASSERT_TRUE(runner->setDestination({60, 0, 60}));
  NavAgent* chaser = agentAt("Police", {-80, 0, -80}, false);
  chaser->speed = 12.0f;
  chaser->stoppingDistance = 2.0f;
  auto* drive = chaser->object().addComponent<Chaser>();
  drive->agent = chaser;
  drive->target = &runner->object();
  // 30 s in all: at 4 m/s the runner can cover no more than its 120 m in that time, while the
  // chaser has to close a gap of over 140 m.
  step(1500);
  EXPECT_EQ(drive->refused, 0);
  // Keeps pace a little beyond its stopping distance: braking to the runner's speed needs a metre.
  EXPECT_LT(flatDistance(chaser->object().transform().position(), runner->object().transform().position()), 3.5f);
  EXPECT_NEAR(chaser->desiredVelocity().length(), runner->speed, 0.5f);
}

TEST_F(AgentTest, MeshBuiltLaterOrRebuiltPicksTheAgentsUp) {
  NavAgent* a = driven("Car", {-60, 0, 0}, 10.0f);
  EXPECT_FALSE(a->isOnNavMesh()) << "no mesh yet";
  step();
  buildSquare();
  step();
  EXPECT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->setDestination({60, 0, 60}));
  step(20);
  float rest = a->remainingDistance();

  // A broken rebuild keeps the mesh the scene had.
  uint64_t serial = world->mesh()->serial();
  {
    LogCapture log;
    EXPECT_FALSE(world->build({}, {}));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "keeps its previous navigation mesh"));
  }
  EXPECT_EQ(world->mesh()->serial(), serial);
  EXPECT_TRUE(a->hasPath());

  buildSquare();
  // Asked before a frame has run: a path over the old mesh must not be reported in between.
  EXPECT_FALSE(a->hasPath()) << "the old path belonged to the old mesh";
  step();
  EXPECT_TRUE(a->hasPath()) << "planned again on the new one";
  // The ground is the same, so the new route differs from the old by the one step driven
  // meanwhile, 0.2 m.
  EXPECT_NEAR(a->remainingDistance(), rest - 10.0f * 0.02f, 0.5f);

  world->clear();
  step();
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
}

TEST_F(AgentTest, TemplateCopiesStartFreshAndGoTheirOwnWay) {
  buildSquare();
  SceneObject* proto = engine().templateScene().createObject("Proto");
  auto* pa = proto->addComponent<NavAgent>();
  pa->speed = 7.0f;
  pa->radius = 1.0f;
  pa->avoidancePriority = 30;
  pa->updatePosition = false;
  EXPECT_TRUE(NavMeshSystem::get().agents().empty()) << "templates take no part";

  SceneObject* one = engine().instantiate(*proto, {-60, 0, 0}, Quat{});
  SceneObject* two = engine().instantiate(*proto, {60, 0, -60}, Quat{});
  auto* a = one->getComponent<NavAgent>();
  auto* b = two->getComponent<NavAgent>();
  EXPECT_EQ(a->speed, 7.0f);
  EXPECT_EQ(b->avoidancePriority, 30);
  EXPECT_FALSE(b->updatePosition);
  EXPECT_EQ(NavMeshSystem::get().agents().size(), 2u);
  ASSERT_TRUE(a->setDestination({60, 0, 0}));
  // Only the first copy was given a destination; a path here would mean that copies share state.
  EXPECT_FALSE(b->hasPath());
  ASSERT_TRUE(b->setDestination({60, 0, 60}));
  // The same way round the hole as in the first test, about 130.6 m.
  EXPECT_NEAR(a->remainingDistance(), 130.0f, 3.0f);
  EXPECT_NEAR(b->remainingDistance(), 120.0f, 1.0f);
  EXPECT_FALSE(pa->hasPath());
}

TEST_F(AgentTest, AgentsGoAwayCleanly) {
  buildSquare();
  NavAgent* a = driven("A", {-60, 0, 0}, 10.0f);
  NavAgent* b = driven("B", {-60, 0, 10}, 10.0f);
  ASSERT_TRUE(a->setDestination({60, 0, 0}));
  ASSERT_TRUE(b->setDestination({60, 0, 0}));
  step(5);
  b->object().setActive(false);
  // Checked without a frame: switching an object off takes its agent from the list at once, and
  // switching it on puts it back at once.
  EXPECT_EQ(NavMeshSystem::get().agents().size(), 1u);
  engine().destroy(&a->object());
  step(5);
  EXPECT_TRUE(NavMeshSystem::get().agents().empty());
  b->object().setActive(true);
  EXPECT_EQ(NavMeshSystem::get().agents().size(), 1u);
  step(5);
  EXPECT_TRUE(b->hasPath());
  // A scene load takes the world and the agents with it.
  engine().loadScene("Nav");
  step();
  EXPECT_TRUE(NavMeshSystem::get().agents().empty());
  // Goes through activeScene() because the fixture's scene and world still point at the scene that
  // was left. findExtension only looks, whereas extension() in SetUp gives an empty scene its
  // world.
  EXPECT_FALSE(engine().activeScene()->findExtension<NavWorld>());
}

// Same start, same steps: the same positions to the last bit.
TEST_F(AgentTest, RunsAreDeterministic) {
  auto run = [this] {
    // Starts each run from a fresh engine and sets the fixture's scene and world anew, so nothing
    // carries over from the run before.
    SetUp();
    buildSquare();
    NavAgent* a = agentAt("A", {-60, 0, 1}, true);
    NavAgent* b = agentAt("B", {60, 0, -1}, true);
    NavAgent* c = driven("C", {-60, 0, -60}, 9.0f);
    a->setDestination({60, 0, 0});
    b->setDestination({-60, 0, 0});
    c->setDestination({60, 0, 60});
    // 12 s at 9 m/s is 108 m, less than C's route of at least 170 m, so C is compared while still
    // under way.
    step(600);
    return std::vector<Vec3>{a->object().transform().position(), b->object().transform().position(),
                             c->object().transform().position(), a->velocity(), c->desiredVelocity()};
  };
  auto first = run();
  auto second = run();
  EXPECT_EQ(first, second);
}

}  // namespace
