#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Collider;
class LensFlare;
class RigidBody;
class SceneObject;
class WheelCollider;
struct Collision;
}  // namespace tx

class EasyAISpawn;
class TrafficWaysCotainer;

// A civilian car of the traffic: a simple lane follower on four engine wheel colliders, rear-wheel
// driven, steering for the lane point ahead and coasting above its top speed. When a racing car
// ("AI" or "Player") hits it, it brakes, waits 3 s, blinks four times and goes back to its
// spawner's pool. Traffic touching traffic, walls or anything else drives on.
class AI_Traffic : public tx::Component {
  TX_COMPONENT(AI_Traffic)
 public:
  static constexpr float kLiftForce = 500.0f;       // N up the car's axis, every step
  static constexpr float kCrashBrake = 2000.0f;     // N·m on each rear wheel once hit
  static constexpr float kNextNodeRadius = 10.0f;   // m: closer than this, the next point is aimed at
  static constexpr float kHideDelay = 3.0f;         // s from the hit to the blinking
  static constexpr int kBlinks = 4;
  static constexpr float kBlinkHalf = 0.2f;         // s hidden, then s shown
  static constexpr float kLightStep = 0.05f;        // warning lights' brightness per step
  static constexpr float kLightTop = 0.3f;

  tx::Ref<EasyAISpawn> easy_aiSpawn;
  tx::Ref<tx::SceneObject> renderer;  // the visible body, hidden while blinking
  tx::Ref<tx::Collider> collider;
  tx::Ref<tx::RigidBody> myRigidbody;
  tx::Ref<tx::LensFlare> lenflareRight;
  tx::Ref<tx::LensFlare> lenflareLeft;
  tx::Ref<tx::SceneObject> COM;
  tx::Ref<tx::WheelCollider> FR_wheelcollider;
  tx::Ref<tx::WheelCollider> FL_wheelcollider;
  tx::Ref<tx::WheelCollider> RR_wheelcollider;
  tx::Ref<tx::WheelCollider> RL_wheelcollider;
  float speed = 0.0f;        // km/h
  float maxSpeed = 60.0f;    // km/h
  float steerAngle = 30.0f;  // degrees: the lock at rest (template), then the lock of the moment
  float enginTorque = 500.0f;
  tx::Ref<TrafficWaysCotainer> NodeWaysCotainer;
  int nextNodeIndex = 0;
  tx::Ref<tx::SceneObject> nextNode;
  float accel = 1.0f;
  float steer = 0.0f;
  float targetAngle = 0.0f;
  float orgSteerAngle = 30.0f;
  float highspeedsteerAngle = 10.0f;
  float highspeedsteerAngleAtspeed = 100.0f;  // km/h
  bool panduan = true;
  bool crash = false;
  bool ZF = true;
  float t = 0.0f;
  bool add = true;

  // Starts the car on lane twc, driving to its point nextnode, in index order when ZF.
  void SetWayAndNextNode(TrafficWaysCotainer& twc, int nextnode, bool ZF);

  void onCreate() override;
  void onPhysicsStep() override;
  void onCollisionEnter(const tx::Collision& collision) override;

 private:
  void AdvanceNode();
  tx::Routine HideSequence();
};
