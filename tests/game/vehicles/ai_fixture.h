/*
 * Gives driver tests a running engine with physics, the car templates and a flat road, and wipes
 * the global state again afterwards. SetUp clears engine, layer and pool state, registers the
 * templates, layers and scenes, loads the track and only then caches the scene and its physics
 * world, which the helpers and derived fixtures build on. The car helpers both go through spawn
 * and hand back the driver component rather than the scene object. Simulated time moves only when
 * a test calls step or seconds.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "content/cars/CarCatalog.h"
#include "content/cars/OpponentCatalog.h"
#include "content/effects/Effects.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/shell/PoolManager.h"
#include "game/common/Tag.h"
#include "tests/game/vehicles/fake_race_links.h"
#include "game/vehicles/RankWaypointsContainer.h"
#include "game/common/GameLayers.h"
#include "game/vehicles/Zelk_AIBrakeZone.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

namespace aitest {

// A fresh engine with the game's car templates, the effect pool and a flat road: a 1 km square at y = 0
// in scene "Track" (build index 1, so the handling presets apply).
class AiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::Layers::reset();
    PoolManager::Reset();
    // A fixed seed makes draws from tx::Random repeat from run to run.
    tx::Random::seed(7);
    tx::ResourceStore& store = tx::ResourceStore::get();
    store.reset();
    store.setRoot(TARVIX_ASSETS_DIR);  // the "pool" asset
    tx::registerAudioLoaders(store);
    registerEffectTemplates();
    registerCarTemplates();
    registerOpponentTemplates();
    game_layers::registerAll();
    tx::engine().addSubsystem(&physics_);
    tx::engine().registerScene("Boot", [](tx::Scene&) {});
    tx::engine().registerScene("Track", [](tx::Scene& s) { flatRoad(s); });
    tx::engine().loadScene("Track");
    // A frame of zero length runs before the active scene is read, so a test starts with no
    // simulated time gone.
    tx::engine().frame(0.0f);
    scene = tx::engine().activeScene();
    world = &scene->extension<tx::PhysicsWorld>();
  }
  void TearDown() override {
    PoolManager::Reset();
    // The engine holds a pointer to physics_, so it is reset here, while that member is still
    // alive.
    tx::Engine::reset();
    tx::Layers::reset();
  }

  static void flatRoad(tx::Scene& s, float half = 500.0f) {
    tx::SceneObject* g = s.createObject("Road");
    g->tag = Tag::Road;
    g->layer = game_layers::road();
    // Both triangles list their corners so that the cross product of their edges points along +y,
    // up towards the cars.
    g->addComponent<tx::MeshCollider>()->setMesh(
        {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}}, {0, 2, 1, 0, 3, 2});
  }

  // A car from its template, standing on the road; its driver stays as the template made it (enabled).
  Zelk_AICarController* spawn(const std::string& templateName, tx::Vec3 pos = {0, 0.02f, 0},
                              float yaw = 0.0f) {
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(templateName);
    if (!tmpl || !tmpl->root()) {
      // The fatal ASSERT macros need a void function, so the failure is recorded here and the
      // caller gets null.
      ADD_FAILURE() << "no template " << templateName;
      return nullptr;
    }
    tx::SceneObject* car = tx::engine().instantiate(*tmpl->root(), pos, tx::Quat::euler(0, yaw, 0));
    auto* ai = car->getComponent<Zelk_AICarController>();
    EXPECT_NE(ai, nullptr) << templateName << " has no driver";
    return ai;
  }
  Zelk_AICarController* spawnOpponent(tx::Vec3 pos = {0, 0.02f, 0}, float yaw = 0.0f) {
    return spawn(opponentTemplateName("AI_Hornet"), pos, yaw);
  }
  Zelk_AICarController* spawnPlayerCar(tx::Vec3 pos = {0, 0.02f, 0}, float yaw = 0.0f) {
    return spawn(playerCarTemplateName(playerCarSpecs().front().name), pos, yaw);
  }

  // A static box; `trigger` makes it a volume.
  tx::SceneObject* box(const std::string& name, tx::Vec3 center, tx::Vec3 size, float yaw = 0.0f,
                       bool trigger = false) {
    tx::SceneObject* o = scene->createObject(name);
    o->transform().setPosition(center);
    o->transform().setRotation(tx::Quat::euler(0, yaw, 0));
    auto* c = o->addComponent<tx::BoxCollider>();
    c->setSize(size);
    c->setIsTrigger(trigger);
    return o;
  }

  // One physics step and one frame per call.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) tx::engine().frame(0.02f);
  }
  // Rounds to the nearest whole frame: 2.9 s becomes 145 steps and 0.2 s becomes 10. The added
  // half keeps a quotient just under a whole number from losing a frame.
  void seconds(float s) { step(static_cast<int>(s / 0.02f + 0.5f)); }

  tx::PhysicsSystem physics_;
  tx::Scene* scene = nullptr;
  tx::PhysicsWorld* world = nullptr;
};

}  // namespace aitest
