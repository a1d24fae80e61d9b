#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

namespace txtest {

// Counts the physics callbacks its object receives.
class Probe : public tx::Component {
  TX_COMPONENT(Probe)
 public:
  int triggerEnters = 0;
  int triggerExits = 0;
  int collisionEnters = 0;
  std::vector<std::string> others;
  tx::Collision lastCollision;

  void onTriggerEnter(tx::Collider& c) override {
    ++triggerEnters;
    others.push_back("enter:" + c.object().name);
  }
  void onTriggerExit(tx::Collider& c) override {
    ++triggerExits;
    others.push_back("exit:" + c.object().name);
  }
  void onCollisionEnter(const tx::Collision& c) override {
    ++collisionEnters;
    lastCollision = c;
    others.push_back("hit:" + c.object().name);
  }
};

// A fresh engine with one empty scene and the physics subsystem.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::Layers::reset();
    tx::engine().addSubsystem(&system_);
    tx::engine().registerScene("Physics", [](tx::Scene&) {});
    tx::engine().loadScene("Physics");
    tx::engine().frame(0.0f);
    scene = tx::engine().activeScene();
    world = &scene->extension<tx::PhysicsWorld>();
  }
  void TearDown() override { tx::Layers::reset(); }

  // One physics step per call.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) tx::engine().frame(0.02f);
  }

  tx::SceneObject* make(const std::string& name, const tx::Vec3& pos, tx::SceneObject* parent = nullptr) {
    tx::SceneObject* o = parent ? parent->createChild(name) : scene->createObject(name);
    o->transform().setPosition(pos);
    return o;
  }

  // A static box whose top face is at y = top.
  tx::SceneObject* groundBox(float top = 0.0f, float extent = 200.0f) {
    tx::SceneObject* g = make("Ground", {0, top - 0.5f, 0});
    g->addComponent<tx::BoxCollider>()->setSize({extent, 1.0f, extent});
    return g;
  }

  // A static triangle-mesh square at height y, 2·half wide.
  tx::SceneObject* groundMesh(float y = 0.0f, float half = 200.0f) {
    tx::SceneObject* g = make("Road", {0, y, 0});
    auto* mc = g->addComponent<tx::MeshCollider>();
    mc->setMesh({{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}}, {0, 2, 1, 0, 3, 2});
    return g;
  }

  // A square triangle mesh of cells x cells quads `cell` metres wide, centred on the object, with
  // height(x, z) at each vertex. From 12 x 12 cells it is large enough to be cut into pieces.
  tx::SceneObject* gridMesh(const std::string& name, const tx::Vec3& pos, int cells, float cell,
                            const std::function<float(float, float)>& height) {
    std::vector<tx::Vec3> vertices;
    std::vector<uint32_t> indices;
    const float half = cells * cell * 0.5f;
    for (int z = 0; z <= cells; ++z)
      for (int x = 0; x <= cells; ++x) {
        float px = x * cell - half, pz = z * cell - half;
        vertices.push_back({px, height(px, pz), pz});
      }
    const uint32_t row = static_cast<uint32_t>(cells + 1);
    for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z)
      for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x) {
        uint32_t a = z * row + x, b = a + 1, c = a + row, d = c + 1;
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    tx::SceneObject* o = make(name, pos);
    o->addComponent<tx::MeshCollider>()->setMesh(std::move(vertices), std::move(indices));
    return o;
  }

  tx::RigidBody* dynamicBox(const std::string& name, const tx::Vec3& pos, const tx::Vec3& size = {1, 1, 1},
                            float mass = 1.0f) {
    tx::SceneObject* o = make(name, pos);
    o->addComponent<tx::BoxCollider>()->setSize(size);
    auto* rb = o->addComponent<tx::RigidBody>();
    rb->setMass(mass);
    return rb;
  }

  tx::PhysicsSystem system_;
  tx::Scene* scene = nullptr;
  tx::PhysicsWorld* world = nullptr;
};

inline float heading(const tx::Transform& t) {
  tx::Vec3 f = t.forward();
  return std::atan2(f.x, f.z) * tx::kRad2Deg;
}

}  // namespace txtest
