#pragma once
// How each car of the tables feels on a flat road: every player car at every upgrade step and every
// opponent row, set up as the race sets it up, driven from a standstill at full throttle. Shared by
// the car feel test (which holds the numbers to their targets) and bench_car_feel (which prints them).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "content/cars/CarCatalog.h"
#include "content/cars/CatalogTables.h"
#include "content/cars/OpponentCatalog.h"
#include "content/effects/Effects.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/common/GameLayers.h"
#include "game/common/Tag.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/VehicleTuning.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "tests/support/FreshEngine.h"

namespace carfeel {

constexpr float kStep = 0.02f;

// One car as the tables set it: a player car at one upgrade step, or one opponent row.
struct FeelCase {
  std::string label;  // "Sparrow step 0", "opponent 3 AI_Beetle"
  std::string templateName;
  bool opponent = false;
  int carid = -1, step = 0, opponentId = -1;
  std::string rate;
  float maxspeed = 0, acc = 0, brake = 0;
};

// What it did from a standstill at full throttle.
struct Feel {
  float to100 = -1;    // seconds to 100 km/h (-1: never)
  float topSpeed = 0;  // km/h, the most it reached
  float toTop95 = -1;  // seconds to 95 % of its table top speed (-1: never)
};

// Every player car at every step (cars in id order, steps in order), then every opponent row.
inline std::vector<FeelCase> tableCases() {
  std::vector<FeelCase> out;
  const tx::ResourceStore& store = tx::ResourceStore::get();
  if (auto cars = readCatalogTable<CarInfoConfigSheetSerializableSet>(store))
    for (const CarInfoConfigSheet& row : cars->rows()) {
      FeelCase c;
      c.label = row.carname + " step " + std::to_string(row.level);
      c.templateName = playerCarTemplateName(row.carname);
      c.carid = row.carid;
      c.step = row.level;
      c.rate = row.rate;
      c.maxspeed = static_cast<float>(row.carMaxSpeed[2]);
      c.acc = static_cast<float>(row.carAcc[2]);
      c.brake = static_cast<float>(row.carBrake[2]);
      out.push_back(c);
    }
  if (auto ai = readCatalogTable<AiCarInfoConfigSheetSerializableSet>(store))
    for (const AiCarInfoConfigSheet& row : ai->rows()) {
      FeelCase c;
      c.label = "opponent " + std::to_string(row.id) + " " + row.carname;
      c.templateName = opponentTemplateName(row.carname);
      c.opponent = true;
      c.opponentId = row.id;
      c.rate = row.rate;
      c.maxspeed = row.maxspeed;
      c.acc = row.acc;
      out.push_back(c);
    }
  return out;
}

// A fresh engine with the car templates and one flat road of 12 km by 12 km.
inline void bootFlatRoad(tx::PhysicsSystem& physics) {
  freshEngineWithCars();
  tx::engine().addSubsystem(&physics);
  tx::engine().registerScene("Boot", [](tx::Scene&) {});
  tx::engine().registerScene("Flat", [](tx::Scene& s) {
    tx::SceneObject* g = s.createObject("Road");
    g->tag = Tag::Road;
    g->layer = game_layers::road();
    const float h = 6000.0f;
    g->addComponent<tx::MeshCollider>()->setMesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}},
                                                 {0, 2, 1, 0, 3, 2});
  });
}

inline void shutDown() {
  PoolManager::Reset();
  tx::Engine::reset();
  tx::Layers::reset();
}

// Drives one case for at most `seconds` (stopping once it holds its top speed or gains no more). A player car
// gets what the race controller writes into it (brakes, table torque through engineTorqueFromTable, top
// speed) before its handling preset reads them; an opponent gets SetAiInfo with its row. None when the
// template does not exist.
inline std::optional<Feel> drive(const FeelCase& c, float seconds = 40.0f) {
  tx::engine().loadScene("Flat");
  tx::engine().frame(0.0f);
  auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(c.templateName);
  if (!tmpl || !tmpl->root()) return std::nullopt;
  tx::SceneObject* o = tx::engine().instantiate(*tmpl->root(), {0, 0.02f, -5500}, tx::Quat::identity());
  auto* car = o->getComponent<Zelk_CarControllerV3>();
  auto* driver = o->getComponent<Zelk_AICarController>();
  if (!car || !driver) return std::nullopt;
  if (c.opponent) {
    driver->SetAiInfo(c.label, o->name, CarLevel::C, c.maxspeed, c.acc);
  } else {
    car->initialBrakeTorque = car->brakeTorque = c.brake;
    car->initialEngineTorque = car->engineTorque = engineTorqueFromTable(c.acc);
    car->initialMaxSpeed = car->maxspeed = c.maxspeed;
  }
  driver->setEnabled(false);                               // full throttle by hand, no steering
  tx::engine().frame(kStep);                               // the preset applies
  for (int i = 0; i < 25; ++i) tx::engine().frame(kStep);  // settle on the springs

  Feel f;
  car->gasInput = 1.0f;
  float plateau = 0, plateauAt = 0;  // the speed last gained on, and when
  float atTop = -1;                  // when it first came within 0.5 km/h of its top speed
  const int steps = static_cast<int>(seconds / kStep);
  for (int i = 1; i <= steps; ++i) {
    tx::engine().frame(kStep);
    const float t = static_cast<float>(i) * kStep;
    const float v = car->CurrentSpeed;
    if (f.to100 < 0 && v >= 100.0f) f.to100 = t;
    if (f.toTop95 < 0 && v >= 0.95f * c.maxspeed) f.toTop95 = t;
    f.topSpeed = std::max(f.topSpeed, v);
    if (v > plateau + 0.5f) {
      plateau = v;
      plateauAt = t;
    }
    if (atTop < 0 && v >= c.maxspeed - 0.5f) atTop = t;
    if (atTop >= 0 && t - atTop > 1.0f) break;         // held its top speed for a second
    if (f.toTop95 > 0 && t - plateauAt > 3.0f) break;  // no longer gaining
  }
  return f;
}

}  // namespace carfeel
