#pragma once
#include <string>
#include <vector>

#include "engine/math/Vec.h"

namespace tx {
class SceneObject;
}

// The cars of the traffic: civilian kinds that drive the lanes (AI_Traffic on four engine wheel
// colliders) and the police car, a race car in police colours that the spawner sends after the player.

// One kind of traffic car.
struct TrafficLook {
  std::string name;  // template "Traffic/<name>", root object "Traffic_<name>"
  tx::Color body;
  tx::Color trim;      // bumpers, window frames
  tx::Vec3 size;       // width x, height y, length z, metres
  float cabinLength;   // share of the length under glass; 1 for a bus's window band
  float mass;          // kg
  float wheelRadius;   // m
  float wheelBase;     // share of the length between the axles
  float maxSpeed;      // km/h
  float enginTorque;   // N·m on each rear wheel
  float steerAngle;    // degrees of lock at rest
};

// The traffic kinds as written: small car, van, bus.
const std::vector<TrafficLook>& trafficCarCatalog();

std::string trafficTemplateName(const std::string& name);
inline constexpr const char* kPoliceTemplate = "Traffic/Police";

// Builds a traffic car under `root`: layer "Car", body and collider, "COM", "Model" (the body the car
// hides while it blinks, wheel meshes included), the wheels "FL", "FR", "RL", "RR" on layer "Wheel" and
// the warning lights, then AI_Traffic wired to all of them.
void buildTrafficCar(tx::SceneObject& root, const TrafficLook& look);
// Builds the police car: a race car tagged "AI" (controller, driver, wheels, close-call marker) in white
// and black with a light bar; its floating label is off, police have no name or rank.
void buildPoliceCar(tx::SceneObject& root);

// Registers the traffic kinds and the police car as templates (again after a resource store reset).
void registerTrafficTemplates();
// True when the templates are registered with the resource store.
bool trafficTemplatesRegistered();
