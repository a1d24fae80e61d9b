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
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "game/shell/PoolManager.h"
#include "game/common/Tag.h"
#include "game/common/GameLayers.h"
#include "tests/game/vehicles/fake_race_links.h"
#include "game/common/GameLayers.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_WheelCollider.h"
#include "tests/support/FreshEngine.h"

namespace vtest {

// A fresh engine with the game's car templates and a flat test track: an empty first scene (build
// index 0, where no preset applies) and "Track" (index 1), a 6 km square of road at y = 0.
class VehicleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    freshEngineWithCars();
    tx::engine().addSubsystem(&physics_);
    tx::engine().registerScene("Boot", [](tx::Scene&) {});
    tx::engine().registerScene("Track", [](tx::Scene& s) { buildFlatTrack(s); });
    tx::engine().registerScene("Garage", [](tx::Scene& s) { buildFlatTrack(s); });
    load("Track");
  }
  void TearDown() override {
    PoolManager::Reset();
    tx::Engine::reset();
    tx::Layers::reset();
  }

  static void buildFlatTrack(tx::Scene& s, float half = 3000.0f) {
    tx::SceneObject* g = s.createObject("Road");
    g->tag = Tag::Road;
    g->layer = game_layers::road();
    g->addComponent<tx::MeshCollider>()->setMesh(
        {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}}, {0, 2, 1, 0, 3, 2});
  }

  void load(const std::string& scene) {
    tx::engine().loadScene(scene);
    tx::engine().frame(0.0f);
    world = &tx::engine().activeScene()->extension<tx::PhysicsWorld>();
  }

  // A car from a template, at rest on the road.
  Zelk_CarControllerV3* spawn(const std::string& templateName, tx::Vec3 pos = {0, 0.02f, 0},
                              float yaw = 0.0f) {
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(templateName);
    if (!tmpl || !tmpl->root()) {
      ADD_FAILURE() << "no template " << templateName;
      return nullptr;
    }
    tx::SceneObject* car = tx::engine().instantiate(*tmpl->root(), pos, tx::Quat::euler(0, yaw, 0));
    auto* c = car->getComponent<Zelk_CarControllerV3>();
    // The driver component would steer an opponent along its line; these tests drive by hand.
    if (auto* ai = car->getComponent<Zelk_AICarController>()) ai->setEnabled(false);
    return c;
  }
  Zelk_CarControllerV3* spawnPlayer(int id = 0, tx::Vec3 pos = {0, 0.02f, 0}, float yaw = 0.0f) {
    return spawn(playerCarTemplateName(playerCarSpecs()[static_cast<size_t>(id)].name), pos, yaw);
  }

  // One physics step and one frame per call.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) tx::engine().frame(0.02f);
  }
  void seconds(float s) { step(static_cast<int>(s / 0.02f + 0.5f)); }

  static float forwardSpeed(const Zelk_CarControllerV3& c) {
    return c.transform().inverseTransformDirection(c.rigid->velocity()).z;
  }

  tx::PhysicsSystem physics_;
  tx::PhysicsWorld* world = nullptr;
};

}  // namespace vtest
