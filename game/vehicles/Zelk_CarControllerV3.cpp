/*
 * Runs one car's drivetrain, for the player and the opponents alike. onCreate() finds the body,
 * wheels and effects and decides by tag whether the car is an opponent; only outside the "Garage"
 * scene does it set setUp_, without which the physics and frame steps do nothing. Each physics
 * step then goes from speed and pedals through engine, brakes and steering to the helpers, and
 * ends with the wheels. Frame steps handle gears and clutch, overturned cars and the visible
 * wheels.
 */
#include "game/vehicles/Zelk_CarControllerV3.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "game/common/Tag.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_Skidmarks.h"
#include "game/vehicles/Zelk_WheelCollider.h"

const char* behaviorTypeName(BehaviorType type) {
  switch (type) {
    case BehaviorType::Simulator:
      return "Simulator";
    case BehaviorType::Racing:
      return "Racing";
    case BehaviorType::SemiArcade:
      return "SemiArcade";
    case BehaviorType::Drift:
      return "Drift";
    case BehaviorType::Fun:
      return "Fun";
    case BehaviorType::Custom:
      return "Custom";
  }
  return "?";
}

namespace {

bool sceneNamed(const char* name) {
  tx::Scene* s = tx::engine().activeScene();
  return s && s->name() == name;
}

tx::SceneObject* childNamed(tx::SceneObject& root, const char* name) {
  if (tx::Transform* t = root.transform().findDeep(name)) return &t->object();
  return nullptr;
}

}  // namespace

// Front left, front right, rear left, rear right; a slot is null when the wheel was not found.
// onCreate() pairs its wheel models by this order.
std::array<Zelk_WheelCollider*, 4> Zelk_CarControllerV3::wheelsInOrder() const {
  return {FrontLeftWheelCollider.get(), FrontRightWheelCollider.get(), RearLeftWheelCollider.get(),
          RearRightWheelCollider.get()};
}

void Zelk_CarControllerV3::onCreate() {
  tx::SceneObject& car = object();
  rigid = getComponent<tx::RigidBody>();
  if (rigid) {
    // Values for every car; the player's branch further down replaces two of them, so it has to
    // come after this.
    rigid->setMaxAngularVelocity(6.0f);
    rigid->setDrag(0.05f);
    rigid->setAngularDrag(0.2f);
  } else {
    tx::Log::error("car '" + car.name + "' has no rigid body; it cannot drive");
  }

  // The four wheels by name when the template did not point at them.
  auto wheelNamed = [&](tx::Ref<Zelk_WheelCollider>& slot, const char* name) {
    if (slot) return;
    if (tx::SceneObject* o = childNamed(car, name)) slot = o->getComponent<Zelk_WheelCollider>();
  };
  wheelNamed(FrontLeftWheelCollider, "FL");
  wheelNamed(FrontRightWheelCollider, "FR");
  wheelNamed(RearLeftWheelCollider, "RL");
  wheelNamed(RearRightWheelCollider, "RR");
  allWheelColliders.clear();
  for (Zelk_WheelCollider* w : car.getComponentsInChildren<Zelk_WheelCollider>(true))
    allWheelColliders.emplace_back(w);
  aiCarController = getComponent<Zelk_AICarController>();

  tx::SceneObject* light = childNamed(car, "Light");
  inGarage_ = sceneNamed("Garage");
  if (inGarage_) {
    if (light) light->setActive(false);
  } else {
    // A dormant scene gets no skid marks, and the wheels are then initialised with null.
    Zelk_Skidmarks* marks =
        car.scene() && !car.scene()->dormant() ? Zelk_Skidmarks::ForScene(*car.scene()) : nullptr;
    for (auto& w : allWheelColliders)
      if (w) w->Init(marks, groundParticles.get());
    SoundsInitialize();
    if (light) tx::engine().destroy(light);
  }

  const tx::Ref<tx::SceneObject>* meshes[4] = {&FrontLeftWheelTransform, &FrontRightWheelTransform,
                                               &RearLeftWheelTransform, &RearRightWheelTransform};
  std::array<Zelk_WheelCollider*, 4> wheels = wheelsInOrder();
  for (int i = 0; i < 4; ++i)
    if (wheels[i]) wheels[i]->wheelModel = *meshes[i];
  orgSteerAngle = steerAngle;

  allContactParticles = car.find("All Contact Particles");
  if (!allContactParticles) allContactParticles = car.createChild("All Contact Particles");
  carHead = car.find("carHead");
  if (!Flame1) Flame1 = childNamed(car, "Flame1");
  if (!Flame2) Flame2 = childNamed(car, "Flame2");

  // An opponent keeps only Flame1, so Flame2 is destroyed; setFlame() accepts an empty reference.
  if (!car.compareTag(Tag::Player)) {
    AIController = true;
    setFlame(Flame1, false);
    if (Flame2) tx::engine().destroy(Flame2.get());
  } else if (rigid) {
    rigid->setMaxAngularVelocity(2.0f);
    rigid->setAngularDrag(1.0f);
    setFlame(Flame1, false);
    setFlame(Flame2, false);
  } else {
    setFlame(Flame1, false);
    setFlame(Flame2, false);
  }

  // The body takes its centre of mass in the car's own frame, so COM's world position is
  // converted.
  if (rigid && COM)
    rigid->setCenterOfMass(car.transform().inverseTransformPoint(COM->transform().position()));

  // The initial values record the starting tuning; one that is already positive is kept.
  if (initialEngineTorque <= 0.0f) initialEngineTorque = engineTorque;
  if (initialBrakeTorque <= 0.0f) initialBrakeTorque = brakeTorque;
  if (initialMaxSpeed <= 0.0f) initialMaxSpeed = maxspeed;
  if (initialMaxEngingeRPM <= 0.0f) initialMaxEngingeRPM = maxEngineRPM;
  setUp_ = !inGarage_;
}

void Zelk_CarControllerV3::onStart() {
  tx::Scene* scene = object().scene();
  if (scene && scene->buildIndex() != 0) {
    ApplyBehavior();
    if (AIController) {
      // Set after ApplyBehavior(), so an opponent starts with these four whatever its preset
      // chose.
      ABS = false;
      ESP = false;
      tractionHelper = false;
      steeringHelper = true;
    }
  }
  // Helper frames of the steering helper.
  if (!steeringDirection) {
    tx::SceneObject* o = object().createChild("Steering Direction");
    o->transform().setLocalPosition({1.0f, 2.0f, 0.0f});
    o->transform().setLocalScale({0.1f, 0.1f, 3.0f});
    steeringDirection = o;
  }
  if (!velocityDirection) {
    tx::SceneObject* o = object().createChild("Velocity Direction");
    o->transform().setLocalPosition({-1.0f, 2.0f, 0.0f});
    o->transform().setLocalScale({0.1f, 0.1f, 3.0f});
    velocityDirection = o;
  }
  DamageInit();
  TorqueCurve();
}

void Zelk_CarControllerV3::onEnable() { changingGear = false; }

void Zelk_CarControllerV3::onPhysicsStep() {
  if (!setUp_ || !rigid) return;
  // Comes first because OverTorque() compares this speed, in km/h, with maxspeed; 20 m/s is 72.
  CurrentSpeed = rigid->velocity().length() * 3.6f;
  SetGasInput();
  SetBrakeInput();
  Engine();
  Braking();
  AntiRollBars();
  DriftVariables();
  RevLimiter();
  if (FrontLeftWheelCollider) ApplySteering(*FrontLeftWheelCollider);
  if (FrontRightWheelCollider) ApplySteering(*FrontRightWheelCollider);
  if (steeringHelper) SteerHelper();
  if (tractionHelper) TractionHelper();
  if (ESP) ESPCheck(rigid->angularVelocity().y, steerInput);
  TorqueCurve();
  if (behaviorType == BehaviorType::Drift) DriftTorque();
  // The wheels step last, after the torque, brake and steering calls of the same step.
  for (Zelk_WheelCollider* w : wheelsInOrder())
    if (w) w->FixedUpdateThis();
}

void Zelk_CarControllerV3::onFrame() {
  if (!setUp_) return;
  if (canControl) {
    GearBox();
    Clutch();
  } else if (!AIController) {
    _gasinput = 0.0f;
    brakeInput = 0.0f;
    handbrakeInput = 1.0f;
  }
  ResetCar();
  if (!sleepingRigid)
    for (Zelk_WheelCollider* w : wheelsInOrder())
      if (w) w->WheelAlign();
}

void Zelk_CarControllerV3::RevLimiter() {
  // Two limits keep the cut from flickering: with maxEngineRPM at 7000 the gas goes off at 7350
  // and comes back below 7000, and in between the last state holds.
  if (useRevLimiter && engineRPM >= maxEngineRPM * 1.05f)
    cutGas = true;
  else if (engineRPM < maxEngineRPM)
    cutGas = false;
}

void Zelk_CarControllerV3::ResetCar() {
  if (!rigid) return;
  float roll = transform().eulerAngles().z;
  // Euler roll runs from 0 to 360, so 60 to 300 means tipped more than 60 degrees either way; a
  // lean of -70 reads as 290. Only a nearly still, non-kinematic car counts.
  if (rigid->velocity().length() < 3.0f && !rigid->isKinematic() && roll > 60.0f && roll < 300.0f) {
    resetTime += tx::clock().deltaTime;
    if (resetTime > 1.0f) {
      if (aiCarController) {
        aiCarController->RestPos();
      } else if (!warnedNoDriver_) {
        // Warned once per car, since an overturned car comes back here about every second.
        warnedNoDriver_ = true;
        tx::Log::warning("car '" + object().name +
                         "' is overturned but has no Zelk_AICarController to reset it");
      }
      resetTime = 0.0f;
    }
  }
}

void Zelk_CarControllerV3::setFlame(tx::Ref<tx::SceneObject>& flame, bool on) {
  if (flame) flame->setActive(on);
}

// True also with the engine off, whatever the speed; exactly at maxspeed it is still false.
bool Zelk_CarControllerV3::OverTorque() const { return CurrentSpeed > maxspeed || !engineRunning; }

// Calls during a start are ignored, and so is one 0.7 s into it, when the engine already runs but
// engineStarting is still set.
void Zelk_CarControllerV3::KillOrStartEngine() {
  if (engineRunning && !engineStarting) {
    engineRunning = false;
  } else if (!engineStarting) {
    startRoutine(StartEngine(), "StartEngine");
  }
}

tx::Routine Zelk_CarControllerV3::StartEngine() {
  engineRunning = false;
  engineStarting = true;
  co_await tx::seconds(0.5f);
  engineRunning = true;
  co_await tx::seconds(0.5f);
  engineStarting = false;
}

void Zelk_CarControllerV3::describe(nlohmann::json& out) const {
  // The base entries go in first and this car's values are added to the same object.
  Component::describe(out);
  out["behaviorType"] = behaviorTypeName(behaviorType);
  out["CurrentSpeed"] = CurrentSpeed;
  out["maxspeed"] = maxspeed;
  out["engineTorque"] = engineTorque;
  out["brakeTorque"] = brakeTorque;
  out["currentGear"] = currentGear;
  out["direction"] = direction;
  out["changingGear"] = changingGear;
  out["engineRPM"] = engineRPM;
  out["gasInput"] = gasInput;
  out["brakeInput"] = brakeInput;
  out["steerInput"] = steerInput;
  out["handbrakeInput"] = handbrakeInput;
  out["canControl"] = canControl;
  out["driftingNow"] = driftingNow;
  out["AIController"] = AIController;
}
