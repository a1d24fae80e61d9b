#pragma once
// A straight street for the traffic: the flat road with a ranking line along +z, a lane beside it
// driven in index order and one driven against it, a camera, the traffic templates and the spawner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/cars/TrafficCatalog.h"
#include "engine/physics/Layers.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/AI_Traffic.h"
#include "game/vehicles/EasyAISpawn.h"
#include "game/vehicles/TrafficWaysCotainer.h"
#include "tests/game/vehicles/ai_fixture.h"

namespace traffictest {

inline constexpr int kPoints = 30;          // on the ranking line and on each lane
inline constexpr float kSpacing = 20.0f;    // metres between points
inline constexpr float kFirstZ = -290.0f;   // where point 0 stands
inline constexpr float kLaneOffset = 4.0f;  // metres either side of the ranking line

// On the road at point i of the street, x metres across.
inline tx::Vec3 at(float x, int i) { return {x, 0.02f, kFirstZ + static_cast<float>(i) * kSpacing}; }

class TrafficTest : public aitest::AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    registerTrafficTemplates();
    carMask = tx::Layers::maskOf(game_layers::car());
    sceneryMask = tx::Layers::maskOf(game_layers::scene());
    tx::SceneObject* line = scene->createObject("RankWaypoints");
    rankWay = line->addComponent<RankWaypointsContainer>();
    for (int i = 0; i < kPoints; ++i) {
      tx::SceneObject* wp = line->createChild(std::to_string(i));
      wp->transform().setPosition(at(0.0f, i));
      rankWay->waypoints.emplace_back(wp);
    }
    ahead = lane("Z", kLaneOffset, true);
    against = lane("F", -kLaneOffset, false);
    camera = scene->createObject("Camera");
  }
  void TearDown() override {
    EasyAISpawn::Instacne = nullptr;
    AiTest::TearDown();
  }

  TrafficWaysCotainer* lane(const std::string& name, float x, bool inOrder) {
    tx::SceneObject* o = scene->createObject("TrafficWays " + name);
    auto* twc = o->addComponent<TrafficWaysCotainer>();
    twc->LaScene = sceneryMask;
    twc->LaCar = carMask;
    const tx::Quat facing = tx::Quat::euler(0.0f, inOrder ? 0.0f : 180.0f, 0.0f);
    for (int i = 0; i < kPoints; ++i) {
      tx::SceneObject* p = o->createChild(std::to_string(i));
      p->transform().setPosition(at(x, i));
      p->transform().setRotation(facing);
      twc->waypoints.emplace_back(p);
    }
    return twc;
  }

  // The camera 3 m above ranking point i, looking down the street (+z) or back up it.
  void lookFrom(int i, bool downTheStreet = true) {
    camera->transform().setPosition(at(0.0f, i) + tx::Vec3{0.0f, 3.0f, 0.0f});
    camera->transform().setRotation(tx::Quat::euler(0.0f, downTheStreet ? 0.0f : 180.0f, 0.0f));
  }

  // A static block of scenery (layer "Scene") that hides what stands behind it.
  tx::SceneObject* building(tx::Vec3 centre, tx::Vec3 size) {
    tx::SceneObject* b = box("Building", centre, size);
    b->layer = game_layers::scene();
    return b;
  }

  // The spawner as a race scene makes it, with the traffic kinds named (all when empty), the police
  // car and the two lanes; asleep until launched.
  EasyAISpawn* makeSpawner(std::vector<std::string> kinds = {}) {
    if (kinds.empty())
      for (const TrafficLook& look : trafficCarCatalog()) kinds.push_back(look.name);
    tx::SceneObject* o = scene->createObject("EasyAISpawn");
    o->setActive(false);
    auto* s = o->addComponent<EasyAISpawn>();
    for (const std::string& kind : kinds)
      s->AICars.emplace_back(templateRoot(trafficTemplateName(kind))->getComponent<AI_Traffic>());
    s->PoliceCar = templateRoot(kPoliceTemplate)->getComponent<Zelk_AICarController>();
    s->Z_twc.emplace_back(ahead);
    s->F_twc.emplace_back(against);
    s->lm = carMask;
    o->setActive(true);  // makes the pool, then sleeps again
    return s;
  }

  static tx::SceneObject* templateRoot(const std::string& name) {
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(name);
    EXPECT_TRUE(tmpl && tmpl->root()) << "no template " << name;
    return tmpl ? tmpl->root() : nullptr;
  }

  // The player's car parked on the ranking line at point i, with a top speed of `topSpeed` km/h.
  Zelk_AICarController* player(int i, float topSpeed = 200.0f) {
    Zelk_AICarController* p = spawnPlayerCar(at(0.0f, i));
    p->SetRankWayPoint(rankWay, true, 0, 0, 0, 0, i);
    p->SetAiInfo("You", "car", CarLevel::C, topSpeed, 5.0f);
    return p;
  }

  // The traffic cars out on the lanes.
  std::vector<AI_Traffic*> driving() const {
    std::vector<AI_Traffic*> out;
    if (tx::SceneObject* holder = scene->find("Traffic"))
      for (AI_Traffic* c : holder->getComponentsInChildren<AI_Traffic>(true))
        if (c->object().activeSelf()) out.push_back(c);
    return out;
  }

  // A bare body on layer "Car" tagged `tag` that flies on at `velocity` without gravity.
  tx::SceneObject* glider(const std::string& tag, tx::Vec3 pos, tx::Vec3 velocity = {}) {
    tx::SceneObject* g = scene->createObject("Glider " + tag);
    g->tag = tag;
    g->layer = game_layers::car();
    g->transform().setPosition(pos);
    auto* c = g->addComponent<tx::BoxCollider>();
    c->setSize({1.8f, 1.2f, 4.2f});
    c->setCenter({0.0f, 0.9f, 0.0f});
    auto* body = g->addComponent<tx::RigidBody>();
    body->setMass(1200.0f);
    body->setDrag(0.0f);
    body->setUseGravity(false);
    body->setVelocity(velocity);
    return g;
  }

  tx::LayerMask carMask = 0;
  tx::LayerMask sceneryMask = 0;
  RankWaypointsContainer* rankWay = nullptr;
  TrafficWaysCotainer* ahead = nullptr;
  TrafficWaysCotainer* against = nullptr;
  tx::SceneObject* camera = nullptr;
};

}  // namespace traffictest
