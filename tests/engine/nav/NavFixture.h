#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Vec.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavWorld.h"

namespace navtest {

// A triangle soup, as a track builder hands it over.
struct Soup {
  std::vector<tx::Vec3> vertices;
  std::vector<uint32_t> indices;

  void quad(const tx::Vec3& a, const tx::Vec3& b, const tx::Vec3& c, const tx::Vec3& d) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
};

// Flat ground of 10 m cells over [-half, half]², leaving out the cells inside [-hole, hole]².
inline Soup squareWithHole(float half = 100.0f, float hole = 20.0f, float cell = 10.0f) {
  Soup s;
  int n = static_cast<int>(std::lround(2 * half / cell));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      float x0 = -half + i * cell, z0 = -half + j * cell;
      float cx = x0 + cell / 2, cz = z0 + cell / 2;
      if (std::fabs(cx) < hole && std::fabs(cz) < hole) continue;
      s.quad({x0, 0, z0}, {x0, 0, z0 + cell}, {x0 + cell, 0, z0 + cell}, {x0 + cell, 0, z0});
    }
  return s;
}

// A ring road round the origin: centre-line radius r, width w, in `segments` pieces.
inline Soup ring(float r, float w, int segments, float y = 0.0f) {
  Soup s;
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * tx::kPi * i / segments, a1 = 2 * tx::kPi * (i + 1) / segments;
    float ri = r - w / 2, ro = r + w / 2;
    s.quad({ri * std::cos(a0), y, ri * std::sin(a0)}, {ro * std::cos(a0), y, ro * std::sin(a0)},
           {ro * std::cos(a1), y, ro * std::sin(a1)}, {ri * std::cos(a1), y, ri * std::sin(a1)});
  }
  return s;
}

// A straight road along x from x0 to x1, `width` wide, centred on z = 0.
inline Soup strip(float x0, float x1, float width, float cell = 10.0f) {
  Soup s;
  for (float x = x0; x < x1 - 1e-3f; x += cell) {
    float xe = std::min(x + cell, x1);
    s.quad({x, 0, -width / 2}, {x, 0, width / 2}, {xe, 0, width / 2}, {xe, 0, -width / 2});
  }
  return s;
}

inline float flatRadius(const tx::Vec3& p) { return std::sqrt(p.x * p.x + p.z * p.z); }

// Moves its object by the agent's desired velocity every physics step, as a driven car would.
class Mover : public tx::Component {
  TX_COMPONENT(Mover)
 public:
  tx::Ref<tx::NavAgent> agent;
  void onPhysicsStep() override {
    if (agent) transform().setPosition(transform().position() + agent->desiredVelocity() * tx::clock().deltaTime);
  }
};

// A fresh engine with one empty scene whose NavWorld the test builds.
class NavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::engine().registerScene("Nav", [](tx::Scene&) {});
    tx::engine().loadScene("Nav");
    tx::engine().frame(0.0f);
    scene = tx::engine().activeScene();
    world = &scene->extension<tx::NavWorld>();
  }
  void TearDown() override { tx::Engine::reset(); }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i) tx::engine().frame(0.02f);
  }

  tx::NavAgent* agentAt(const char* name, const tx::Vec3& p, bool selfMoving) {
    tx::SceneObject* o = scene->createObject(name);
    o->transform().setPosition(p);
    auto* a = o->addComponent<tx::NavAgent>();
    a->updatePosition = selfMoving;
    a->updateRotation = false;
    return a;
  }

  tx::Scene* scene = nullptr;
  tx::NavWorld* world = nullptr;
};

}  // namespace navtest
