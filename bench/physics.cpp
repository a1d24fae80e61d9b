// One physics step of a race-sized scene: a static triangle-mesh road and eight cars (body and four
// wheels each) driving in circles; and single rays against it, as the wheels and the AI feelers cast
// them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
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

std::vector<WheelCollider*> buildCar(Scene& scene, const Vec3& at, bool staticGround) {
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
    wc->setStaticGroundOnly(staticGround);
    wheels.push_back(wc);
  }
  return wheels;
}

// The road of range(0) cells a side, 2 km across, and eight cars settled and under way.
class RaceScene {
 public:
  RaceScene(int cells, bool staticGround) {
    Engine::reset();
    engine().addSubsystem(&physics_);
    engine().registerScene("Track", [&](Scene& s) {
      buildRoad(s, cells, 2000.0f / static_cast<float>(cells));
      for (int i = 0; i < 8; ++i)
        cars_.push_back(buildCar(
            s, {static_cast<float>(i % 4) * 12.0f - 18.0f, 1.0f, static_cast<float>(i / 4) * 20.0f - 10.0f},
            staticGround));
    });
    engine().loadScene("Track");
    engine().frame(0.0f);
    drive();
    for (int i = 0; i < 100; ++i) engine().frame(0.02f);
  }
  ~RaceScene() { Engine::reset(); }

  void drive() {
    for (size_t c = 0; c < cars_.size(); ++c) {
      cars_[c][2]->setMotorTorque(600);
      cars_[c][3]->setMotorTorque(600);
      cars_[c][0]->setSteerAngle(c % 2 ? 12.0f : -12.0f);
      cars_[c][1]->setSteerAngle(c % 2 ? 12.0f : -12.0f);
    }
  }
  const std::vector<std::vector<WheelCollider*>>& cars() const { return cars_; }

 private:
  PhysicsSystem physics_;
  std::vector<std::vector<WheelCollider*>> cars_;
};

// range(0): road cells a side; range(1): 1 when the wheels see static ground only.
void BM_PhysicsStepEightCars(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  RaceScene scene(cells, state.range(1) != 0);
  for (auto _ : state) {
    scene.drive();
    engine().frame(0.02f);
  }
  state.counters["triangles"] = static_cast<double>(cells) * cells * 2;
  state.SetLabel(state.range(1) ? "one 0.02 s step, 8 cars x 4 wheels on static ground"
                                : "one 0.02 s step, 8 cars x 4 wheels");
}
BENCHMARK(BM_PhysicsStepEightCars)->ArgsProduct({{100, 400}, {0, 1}})->Unit(benchmark::kMicrosecond);

// One ray from each wheel of the field in turn: range(0) 0 a wheel's ground ray past its own car,
// 1 the same ray against static colliders only, 2 a 20 m feeler level with the road ahead of a car.
void BM_Ray(benchmark::State& state) {
  RaceScene scene(100, false);
  PhysicsWorld& world = *PhysicsWorld::active();
  std::vector<WheelCollider*> wheels;
  for (auto& car : scene.cars()) wheels.insert(wheels.end(), car.begin(), car.end());
  const int kind = static_cast<int>(state.range(0));
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    WheelCollider& w = *wheels[i++ % wheels.size()];
    const Transform& t = w.transform();
    const Vec3 up = t.up();
    const Vec3 from = t.transformPoint(w.center()) + up * w.radius();
    const float reach = w.suspensionDistance() + 2 * w.radius();
    std::optional<RaycastHit> hit;
    if (kind == 0)
      hit = world.raycastIgnoring(w.attachedRigidbody(), from, -up, reach, kAllLayers, QueryTriggers::Ignore);
    else if (kind == 1)
      hit = world.raycast(from, -up, reach, kAllLayers, QueryTriggers::Ignore, QueryBodies::Ignore);
    else
      hit = world.raycastIgnoring(w.attachedRigidbody(), from, t.forward(), 20, kAllLayers,
                                  QueryTriggers::Ignore);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_share"] = state.iterations() ? static_cast<double>(hits) / state.iterations() : 0;
  const char* labels[3] = {"wheel ray", "wheel ray, static only", "20 m feeler"};
  state.SetLabel(labels[kind]);
}
BENCHMARK(BM_Ray)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
