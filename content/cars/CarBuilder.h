#pragma once
#include <string>
#include <vector>

#include "engine/math/Vec.h"
#include "game/vehicles/BehaviorType.h"

namespace tx {
class SceneObject;
}

// Body shapes the builder knows.
enum class CarShape {
  Hatch,  // short, tall cabin far back
  Coupe,  // long bonnet, cabin in the middle
  Wedge,  // low, cabin forward, big wing
};

// What a catalogue line gives a car beyond its table row: body, paint and chassis.
struct CarLook {
  std::string name;  // the table's carname: the template's and the root object's name
  CarShape shape = CarShape::Coupe;
  tx::Color body;
  tx::Color spoiler;
  tx::Vec3 size;         // width x, height y, length z, metres
  bool wing = false;     // a rear wing in the spoiler colour
  float mass = 1200.0f;  // kg
  int gears = 5;
  float wheelRadius = 0.33f;
};

// Everything that makes one car template: its look and its tuning. Performance values are the car
// table's factory step (the race overwrites them with the player's upgrades or the opponent row).
struct CarSpec {
  std::string name;  // root object name (the car's name in the game)
  std::string tag;   // "Player" or "AI"
  CarShape shape = CarShape::Coupe;
  tx::Color body;
  tx::Color spoiler;
  tx::Vec3 size;      // width x, height y, length z, metres
  bool wing = false;  // a rear wing in the spoiler colour

  float mass = 1200.0f;     // kg
  float maxspeed = 200.0f;  // km/h
  float tableAcc = 300.0f;  // the table's acceleration (engine torque = engineTorqueFromTable)
  float brakeTorque = 2000.0f;
  int totalGears = 5;
  float wheelRadius = 0.33f;
  float forwardStiffness = 4.5f;  // tyre grip along and across the wheel
  float sidewaysStiffness = 1.6f;
  BehaviorType behavior = BehaviorType::Racing;
};

// A template's spec: the catalogue's look with the table's top speed, acceleration and brake torque.
CarSpec carSpec(const char* tag, const CarLook& look, float maxspeed, float acc, float brake);

// Builds the whole car under `root` (root object tagged spec.tag on layer "Car"): rigid body, body
// collider, "COM", the wheels "FL", "FR", "RL", "RR" on layer "Wheel" with their meshes, "carHead",
// "Flame1", "Flame2", "Light", the blob shadow, for opponents the label "Info", then PlayShare with the
// body, spoiler and window materials, the vehicle controller with its preset, and the driver component.
void buildCar(tx::SceneObject& root, const CarSpec& spec);

// What is wrong with a car template, one line per problem, each naming the asset; empty when it is whole.
std::vector<std::string> checkCarTemplate(const tx::SceneObject& root, const std::string& assetName);

// Builds the car and logs every problem of the result as an error (a broken template is a clear error at
// load).
void buildCarTemplate(tx::SceneObject& root, const CarSpec& spec, const std::string& assetName);

// The opponents' labels ("Info": rank over name) never draw their text smaller than this em in pixels
// (at a 720-pixel short side, scaled with the window) while the car is within the distance in metres;
// capitals and digits then stand about 14 pixels tall.
inline constexpr float kLabelMinEmPixels = 20.0f;
inline constexpr float kLabelFloorDistance = 30.0f;

// Template of the dust each wheel raises while it slides ("Cars/WheelDust").
inline constexpr const char* kWheelDustTemplate = "Cars/WheelDust";
void registerWheelDustTemplate();
