#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vec.h"
#include "game/vehicles/BehaviorType.h"

namespace tx {
class AudioClip;
class AudioSource;
class ParticleSystem;
class RigidBody;
class SceneObject;
struct Collision;
}  // namespace tx

class Zelk_WheelCollider;
class Zelk_AICarController;
class Zelk_Skidmarks;

// The vehicle physics of every racing car, on the car's root: turns gas, brake, steer and handbrake into
// motor, brake and steer inputs of the four wheels, runs an engine with rpm, a clutch and an automatic
// gearbox with reverse, and adds arcade aids (speed-dependent steering lock, steering and traction
// helpers, ABS, ESP, anti-roll bars, counter-steer). Handling presets, AI nitro, the grid hold, the
// collision response and the car's sounds live here too.
//
// Sources by group: Zelk_CarControllerV3.cpp (set-up, physics step, frame), ...Drivetrain.cpp (pedals,
// engine, torque curves, gearbox, clutch), ...Aids.cpp (brakes, anti-roll, steering, helpers, ESP),
// ...Hooks.cpp (presets, nitro, grid hold, collisions, sounds, sparkles).
class Zelk_CarControllerV3 : public tx::Component {
  TX_COMPONENT(Zelk_CarControllerV3)
 public:
  enum class WheelType { FWD = 0, RWD = 1, AWD = 2, BIASED = 3 };

  tx::Ref<tx::RigidBody> rigid;
  bool sleepingRigid = false;
  bool AIController = false;

  // Visible wheel meshes.
  tx::Ref<tx::SceneObject> FrontLeftWheelTransform;
  tx::Ref<tx::SceneObject> FrontRightWheelTransform;
  tx::Ref<tx::SceneObject> RearLeftWheelTransform;
  tx::Ref<tx::SceneObject> RearRightWheelTransform;
  // The four wheels.
  tx::Ref<Zelk_WheelCollider> FrontLeftWheelCollider;
  tx::Ref<Zelk_WheelCollider> FrontRightWheelCollider;
  tx::Ref<Zelk_WheelCollider> RearLeftWheelCollider;
  tx::Ref<Zelk_WheelCollider> RearRightWheelCollider;
  std::vector<tx::Ref<Zelk_WheelCollider>> allWheelColliders;

  WheelType _wheelTypeChoise = WheelType::RWD;  // torque always goes to the rear wheels
  BehaviorType behaviorType = BehaviorType::Racing;
  tx::Ref<tx::SceneObject> COM;

  bool canControl = true;
  bool engineRunning = false;  // the template must set it: no motor torque without it
  bool engineStarting = false;
  bool autoReverse = true;
  bool automaticGear = true;
  bool semiAutomaticGear = false;
  bool canGoReverseNow = false;

  std::vector<tx::AnimationCurve> engineTorqueCurve;  // torque multiplier per gear, keyed on wheel speed
  std::vector<float> gearSpeed;                       // top speed of each gear, km/h
  float engineTorque = 3000.0f;                       // peak motor torque per driven wheel
  float brakeTorque = 2500.0f;
  float maxEngineRPM = 7000.0f;
  float minEngineRPM = 1000.0f;
  float engineInertia = 1.0f;
  bool useRevLimiter = true;

  float steerAngle = 40.0f;  // current steering lock, degrees
  float highspeedsteerAngle = 15.0f;
  float highspeedsteerAngleAtspeed = 100.0f;

  float antiRollFrontHorizontal = 5000.0f;
  float antiRollRearHorizontal = 5000.0f;
  float antiRollVertical = 0.0f;

  float CurrentSpeed = 0.0f;  // km/h
  float defMaxSpeed = 0.0f;
  float maxspeed = 220.0f;
  float resetTime = 0.0f;
  float orgSteerAngle = 40.0f;

  int currentGear = 0;
  int totalGears = 5;
  bool changingGear = false;
  int direction = 1;
  bool autoGenerateTargetSpeedsForChangingGear = true;

  tx::Ref<tx::AudioSource> engineSoundOn;
  tx::Ref<tx::AudioSource> NOSSound;
  tx::Ref<tx::AudioSource> crashSound;
  std::shared_ptr<tx::AudioClip> engineClipOn;
  std::shared_ptr<tx::AudioClip> nosClip;
  std::shared_ptr<tx::AudioClip> brakeAudio;
  std::shared_ptr<tx::AudioClip> crashClip;  // the car's own crash clip, when the race camera has none
  float minEngineSoundPitch = 0.75f;
  float maxEngineSoundPitch = 1.75f;
  float maxEngineSoundVolume = 0.85f;

  tx::Ref<tx::SceneObject> allContactParticles;

  float gasInput = 0.0f;
  float brakeInput = 0.0f;
  float steerInput = 0.0f;
  float clutchInput = 0.0f;
  float handbrakeInput = 0.0f;
  bool cutGas = false;
  float idleInput = 0.0f;

  tx::Ref<tx::SceneObject> Flame1;
  tx::Ref<tx::SceneObject> Flame2;

  float _gasinput = 0.0f;
  float __brakeinput = 0.0f;
  float engineRPM = 0.0f;
  float rawEngineRPM = 0.0f;

  float minimumCollisionForce = 5.0f;
  int maximumContactSparkle = 5;
  std::vector<tx::Ref<tx::ParticleSystem>> contactSparkeList;

  float oldRotation = 0.0f;
  tx::Ref<tx::SceneObject> velocityDirection;
  tx::Ref<tx::SceneObject> steeringDirection;
  float velocityAngle = 0.0f;
  float angle = 0.0f;
  float angularVelo = 0.0f;

  bool ABS = true;
  bool ESP = true;
  bool steeringHelper = true;
  bool tractionHelper = true;
  float ABSThreshold = 0.35f;
  float ESPThreshold = 0.25f;
  float ESPStrength = 0.5f;
  float steerHelperLinearVelStrength = 0.1f;
  float steerHelperAngularVelStrength = 0.1f;
  float tractionHelperStrength = 0.1f;

  float driftAngle = 0.0f;
  bool driftingNow = false;
  bool applyCounterSteering = true;
  float frontSlip = 0.0f;
  float rearSlip = 0.0f;

  tx::Ref<tx::SceneObject> carHead;
  tx::Ref<tx::SceneObject> groundParticles;  // template of the per-wheel dust
  tx::Ref<Zelk_AICarController> aiCarController;

  // The player's upgrade values, written by the race controller. A car the race has not set up takes its
  // template values at creation, so the racing preset never zeroes the engine.
  float initialEngineTorque = 0.0f;
  float initialBrakeTorque = 0.0f;
  float initialMaxSpeed = 0.0f;
  float initialFuel = 0.0f;
  float initialMaxEngingeRPM = 0.0f;

  // Lifecycle.
  void onCreate() override;
  void onStart() override;
  void onEnable() override;
  void onPhysicsStep() override;
  void onFrame() override;
  void onCollisionEnter(const tx::Collision& collision) override;
  void describe(nlohmann::json& out) const override;

  // Physics step parts, in the order the step runs them.
  void SetGasInput();
  void SetBrakeInput();
  void Engine();
  void Braking();
  void AntiRollBars();
  void DriftVariables();
  void RevLimiter();
  void ApplySteering(Zelk_WheelCollider& wc);
  void SteerHelper();
  void TractionHelper();
  void ESPCheck(float velocity, float steering);
  void TorqueCurve();
  void DriftTorque();
  void EngineSound();

  void ApplyMotorTorque(Zelk_WheelCollider& wc, float torque);
  void ApplyBrakeTorque(Zelk_WheelCollider& wc, float brake);

  // Frame parts.
  void GearBox();
  void Clutch();
  void ResetCar();
  void ChangingGear(int gear);  // starts the one-frame shift; -1 is reverse

  bool OverTorque() const;
  void KillOrStartEngine();

  // Handling presets (the wheel side first, front-right, front-left, rear-right, rear-left).
  void SetSimulator();
  void SetRacing();
  void SetSemiArcade();
  void SetDrift();
  void SetFun();
  void ApplyBehavior();  // the preset named by behaviorType; Custom applies none

  // AI nitro on and off.
  void AIUseFull();
  void AIUseFullOver();
  // Grid hold: false holds every wheel with 10000 Nm, true lets go.
  void Run(bool b);

  // Set-up parts.
  void SoundsInitialize();
  void DamageInit();
  void CollisionParticles(const tx::Vec3& contactPoint);

  // Wheels in FL, FR, RL, RR order (null for missing ones).
  std::array<Zelk_WheelCollider*, 4> wheelsInOrder() const;
  int torqueCurveBuilds() const { return torqueCurveBuilds_; }

 private:
  tx::Routine ChangingGearRoutine(int gear);
  tx::Routine StartEngine();
  void setFlame(tx::Ref<tx::SceneObject>& flame, bool on);
  float evaluateTorqueCurve(float wheelSpeed) const;

  bool inGarage_ = false;
  bool setUp_ = false;
  bool warnedNoDriver_ = false;
  int torqueCurveBuilds_ = 0;
  std::shared_ptr<tx::AudioClip> lastCrashClip_;
};
