// One physics step of eight cars racing side by side on a flat road: the vehicle controllers and their
// wheels, the wheel colliders and the world step (and the frame hooks that run with it).
#include <benchmark/benchmark.h>

#include "content/cars/CarCatalog.h"
#include "content/cars/OpponentCatalog.h"
#include "content/effects/Effects.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/shell/PoolManager.h"
#include "game/common/Tag.h"
#include "game/common/GameLayers.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "tests/support/FreshEngine.h"

static void BM_EightCarsOnePhysicsStep(benchmark::State& state) {
  int quiet = tx::Log::addSink([](const tx::LogEntry&) {});
  freshEngineWithCars();
  tx::PhysicsSystem physics;
  tx::engine().addSubsystem(&physics);
  tx::engine().registerScene("Boot", [](tx::Scene&) {});
  tx::engine().registerScene("Track", [](tx::Scene& s) {
    tx::SceneObject* g = s.createObject("Road");
    g->tag = Tag::Road;
    g->layer = game_layers::road();
    const float h = 5000.0f;
    g->addComponent<tx::MeshCollider>()->setMesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}},
                                                 {0, 2, 1, 0, 3, 2});
  });
  tx::engine().loadScene("Track");
  tx::engine().frame(0.0f);

  // The player's car and seven opponents on a grid, all at full throttle, each on its own circle.
  std::vector<Zelk_CarControllerV3*> cars;
  const char* opponents[] = {"AI_Hornet", "AI_Viper",   "AI_Cobra", "AI_Falcon",
                             "AI_Mamba",  "AI_Phantom", "AI_Kraken"};
  for (int i = 0; i < 8; ++i) {
    std::string name = i == 7 ? playerCarTemplateName("Sabre") : opponentTemplateName(opponents[i]);
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(name);
    tx::Vec3 slot{(i % 2) * 6.0f - 3.0f, 0.02f, -4000.0f - 8.0f * static_cast<float>(i / 2)};
    tx::SceneObject* car = tx::engine().instantiate(*tmpl->root(), slot, tx::Quat::identity());
    if (auto* ai = car->getComponent<Zelk_AICarController>()) ai->setEnabled(false);
    auto* c = car->getComponent<Zelk_CarControllerV3>();
    c->gasInput = 1.0f;
    c->steerInput = (i % 2 ? 0.25f : -0.25f);  // circles: they stay on the road however long it runs
    cars.push_back(c);
  }
  for (int i = 0; i < 250; ++i) tx::engine().frame(0.02f);  // under way, in the higher gears

  for (auto _ : state) tx::engine().frame(0.02f);
  float speed = 0;
  for (auto* c : cars) speed += c->CurrentSpeed;
  state.counters["mean_kmh"] = speed / 8.0f;
  state.counters["cars"] = 8;

  tx::Engine::reset();
  PoolManager::Reset();
  tx::Log::removeSink(quiet);
}
BENCHMARK(BM_EightCarsOnePhysicsStep)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
