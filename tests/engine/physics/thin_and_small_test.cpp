#include <cmath>
#include <string>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace tx;
using txtest::PhysicsTest;

namespace {

class ThinAndSmall : public PhysicsTest {};

// A barrier panel of a breakable obstacle: small, thin and possibly very light.
const Vec3 kPanel{0.53f, 0.45f, 0.2f};

struct RestCase {
  const char* floor;  // "box", "mesh" (two 20 m triangles) or "grid" (a large mesh cut into pieces)
  float mass;
  Vec3 push;
  Vec3 tilt;  // euler degrees
};

TEST_F(ThinAndSmall, PanelsComeToRestOnTheFloorAndStayThere) {
  const RestCase cases[] = {
      {"box", 1.0f, {3, 2, -1}, {30, 10, 60}},
      {"mesh", 0.00001f, {}, {}},
      {"mesh", 0.00001f, {3, 2, -1}, {30, 10, 60}},
      {"mesh", 0.01f, {-2, 4, 1}, {90, 0, 0}},
      {"mesh", 0.5f, {3, 2, -1}, {30, 10, 60}},
      {"mesh", 0.6f, {3, 2, -1}, {}},
      {"mesh", 1.0f, {}, {30, 10, 60}},
      {"mesh", 2.0f, {}, {}},
      {"mesh", 2.0f, {-2, 4, 1}, {90, 0, 0}},
      {"mesh", 2.0f, {0, 4, 0}, {}},
      {"grid", 0.00001f, {}, {}},
      {"grid", 2.0f, {1, 3, 2}, {0, 45, 80}},
  };
  for (const RestCase& c : cases) {
    SetUp();
    const std::string floor = c.floor;
    const std::string name = floor + " mass " + std::to_string(c.mass) + " push " + std::to_string(c.push.y);
    if (floor == "box")
      groundBox(0.0f, 20.0f);
    else if (floor == "mesh")
      groundMesh(0.0f, 10.0f);
    else
      gridMesh("Road", {0, 0, 0}, 64, 1.0f, [](float, float) { return 0.0f; });
    RigidBody* rb = dynamicBox("Panel", {0.3f, 0.6f, 0.2f}, kPanel, c.mass);
    rb->transform().setRotation(Quat::euler(c.tilt));
    rb->setVelocity(c.push);
    float lowest = 1e9f;
    for (int i = 0; i < 500; ++i) {  // ten seconds
      step();
      lowest = std::min(lowest, rb->transform().position().y);
    }
    // Lying flat its centre is 0.1 m up, on any other face higher; a landing may press it in a little.
    EXPECT_GT(lowest, 0.03f) << name << ": its centre never reached the floor";
    EXPECT_GT(rb->transform().position().y, 0.095f) << name << ": resting on the floor, not in it";
    EXPECT_LT(rb->velocity().length(), 0.05f) << name << ": at rest";
  }
}

// A car-sized body of two boxes (a compound) at 250 km/h hits a 10 cm wall without gravity.
struct WallCase {
  const char* name;
  float heading;  // degrees about y: 0 drives nose first, 90 slides sideways
  float gap;      // metres between the car's leading face and the wall
};

TEST_F(ThinAndSmall, FastCompoundStopsAtAThinWall) {
  const WallCase cases[] = {
      {"nose first", 0.0f, 0.5f},
      {"sideways", 90.0f, 0.3f},
      {"sideways, touching", 90.0f, 0.0f},
  };
  const float speed = 250.0f / 3.6f;  // 1.39 m a step
  for (const WallCase& c : cases) {
    SetUp();
    SceneObject* wall = make("Wall", {0, 1, 0.05f});
    wall->addComponent<BoxCollider>()->setSize({20, 4, 0.1f});
    const float halfAlong = c.heading == 0.0f ? 2.1f : 0.9f;
    SceneObject* car = make("Car", {0, 1, -c.gap - halfAlong});
    car->transform().setRotation(Quat::euler({0, c.heading, 0}));
    car->addComponent<BoxCollider>()->setSize({1.8f, 0.6f, 4.2f});
    SceneObject* cabin = make("Cabin", {}, car);
    cabin->transform().setLocalPosition({0, 0.6f, -0.3f});
    cabin->addComponent<BoxCollider>()->setSize({1.4f, 0.6f, 2.0f});
    auto* rb = car->addComponent<RigidBody>();
    rb->setMass(1200);
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, speed});
    step();
    EXPECT_LT(car->transform().position().z, 0.0f) << c.name << ": its middle is short of the wall after one step";
    step(50);
    EXPECT_LT(car->transform().position().z, 0.0f) << c.name << ": still on the near side after a second";
    EXPECT_LT(rb->velocity().z, 1.0f) << c.name << ": stopped or bounced back";
  }
}

}  // namespace
