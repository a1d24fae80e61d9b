// One physics step of a race-sized scene: a static triangle-mesh road and eight cars (body and four
// wheels each) driving in circles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

namespace {

using namespace tx;

// A square grid of quads, cells metres wide, gently rolling so the wheels see varied triangles.
void buildRoad(Scene& scene, int cells, float cell) {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  int n = cells + 1;
  float half = cells * cell * 0.5f;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      float px = x * cell - half, pz = z * cell - half;
      vertices.push_back({px, 0.3f * std::sin(px * 0.05f) * std::cos(pz * 0.04f), pz});
    }
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      uint32_t a = z * n + x, b = a + 1, c = a + n, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  SceneObject* road = scene.createObject("Road");
  road->addComponent<MeshCollider>()->setMesh(std::move(vertices), std::move(indices));
}

std::vector<WheelCollider*> buildCar(Scene& scene, const Vec3& at) {
  SceneObject* car = scene.createObject("Car");
  car->transform().setPosition(at);
  auto* box = car->addComponent<BoxCollider>();
  box->setSize({1.8f, 0.5f, 4.2f});
  box->setCenter({0, 0.35f, 0});
  auto* rb = car->addComponent<RigidBody>();
  rb->setMass(1200);
  rb->setDrag(0.05f);
  rb->setAngularDrag(0.2f);
  rb->setMaxAngularVelocity(6);
  rb->setCenterOfMass({0, 0.1f, 0});
  std::vector<WheelCollider*> wheels;
  const char* names[4] = {"FL", "FR", "RL", "RR"};
  const Vec3 offsets[4] = {{-0.8f, 0, 1.35f}, {0.8f, 0, 1.35f}, {-0.8f, 0, -1.35f}, {0.8f, 0, -1.35f}};
  for (int i = 0; i < 4; ++i) {
    SceneObject* w = car->createChild(names[i]);
    w->transform().setLocalPosition(offsets[i]);
    auto* wc = w->addComponent<WheelCollider>();
    wc->setRadius(0.34f);
    wc->setMass(80);
    wc->setSuspensionDistance(0.25f);
    wc->setSuspensionSpring({40000, 4000, 0.5f});
    wc->setForwardFriction({0.2f, 1, 0.8f, 0.75f, 1});
    wc->setSidewaysFriction({0.3f, 1, 0.25f, 0.75f, 1});
    wheels.push_back(wc);
  }
  return wheels;
}

void BM_PhysicsStepEightCars(benchmark::State& state) {
  Engine::reset();
  PhysicsSystem physics;
  engine().addSubsystem(&physics);
  const int cells = static_cast<int>(state.range(0));
  std::vector<std::vector<WheelCollider*>> cars;
  engine().registerScene("Track", [&](Scene& s) {
    buildRoad(s, cells, 2000.0f / static_cast<float>(cells));
    for (int i = 0; i < 8; ++i)
      cars.push_back(buildCar(
          s, {static_cast<float>(i % 4) * 12.0f - 18.0f, 1.0f, static_cast<float>(i / 4) * 20.0f - 10.0f}));
  });
  engine().loadScene("Track");
  engine().frame(0.0f);
  auto drive = [&] {
    for (size_t c = 0; c < cars.size(); ++c) {
      cars[c][2]->setMotorTorque(600);
      cars[c][3]->setMotorTorque(600);
      cars[c][0]->setSteerAngle(c % 2 ? 12.0f : -12.0f);
      cars[c][1]->setSteerAngle(c % 2 ? 12.0f : -12.0f);
    }
  };
  drive();
  for (int i = 0; i < 100; ++i) engine().frame(0.02f);  // settled and under way
  for (auto _ : state) {
    drive();
    engine().frame(0.02f);
  }
  state.counters["triangles"] = static_cast<double>(cells) * cells * 2;
  state.SetLabel("one 0.02 s step, 8 cars x 4 wheels");
  Engine::reset();
}
BENCHMARK(BM_PhysicsStepEightCars)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
