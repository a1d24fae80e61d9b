#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/physics/PhysicsTypes.h"

namespace tx {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
class BodySync;
}

// Tyre grip against slip. The value rises smoothly from 0 to extremumValue at extremumSlip,
// eases to asymptoteValue at asymptoteSlip and stays there. Slip is taken by magnitude.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;  // multiplies the curve's value

  float evaluate(float slip) const;  // without stiffness
};

// Suspension spring: newtons per metre of compression past targetPosition, newton-seconds per
// metre of compression speed. targetPosition is where along the travel the spring is relaxed:
// 0 fully extended, 1 fully compressed.
struct JointSpring {
  float spring = 35000.0f;
  float damper = 4500.0f;
  float targetPosition = 0.5f;
};

struct WheelHit {
  Vec3 point;        // contact on the ground
  Vec3 normal;       // ground normal
  Vec3 forwardDir;   // rolling direction on the ground plane
  Vec3 sidewaysDir;  // to the wheel's right on the ground plane
  float forwardSlip =
      0.0f;  // (surface speed - ground speed) / ground speed: 0 rolling, >0 spinning, -1 locked
  float sidewaysSlip = 0.0f;  // slip angle in radians, > 0 when the contact slides to the wheel's right
  float force = 0.0f;         // suspension force, newtons
  Ref<Collider> collider;
};

// A suspension point with a tyre, on a child object of a RigidBody. Each physics step, before the
// world step, it casts a ray down the object's up axis from its centre over suspensionDistance +
// radius (ignoring its own body's colliders and triggers, honouring its layer's collision row; with
// staticGroundOnly, against static colliders alone),
// pushes the body with spring and damper, and applies tyre forces from the friction curves. The
// wheel spins on its own: motor torque against the tyre's grip and its inertia 0.5·m·r², slowed by
// brake torque (which can hold it locked but never turns it backwards) and by its damping rate.
class WheelCollider : public Component {
  TX_COMPONENT(WheelCollider)
 public:
  WheelCollider() = default;
  WheelCollider(const WheelCollider& other);
  ~WheelCollider() override;

  float radius() const { return radius_; }
  void setRadius(float r);
  float suspensionDistance() const { return suspensionDistance_; }
  void setSuspensionDistance(float d);
  const JointSpring& suspensionSpring() const { return spring_; }
  void setSuspensionSpring(const JointSpring& s) { spring_ = s; }
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& c) { center_ = c; }
  float mass() const { return mass_; }
  void setMass(float kg);
  float wheelDampingRate() const { return wheelDampingRate_; }
  void setWheelDampingRate(float r) { wheelDampingRate_ = r < 0 ? 0 : r; }
  float forceAppPointDistance() const { return forceAppPointDistance_; }
  void setForceAppPointDistance(float d) { forceAppPointDistance_ = d; }
  // Rolling resistance: a share of the load that resists the wheel turning, like a light brake
  // that never turns it backwards. What keeps a parked car from rolling off on level ground.
  float rollingResistance() const { return rollingResistance_; }
  void setRollingResistance(float c) { rollingResistance_ = c < 0 ? 0 : c; }
  const WheelFrictionCurve& forwardFriction() const { return forwardFriction_; }
  void setForwardFriction(const WheelFrictionCurve& c) { forwardFriction_ = c; }
  const WheelFrictionCurve& sidewaysFriction() const { return sidewaysFriction_; }
  void setSidewaysFriction(const WheelFrictionCurve& c) { sidewaysFriction_ = c; }

  // Newton-metres; positive drives forwards.
  float motorTorque() const { return motorTorque_; }
  void setMotorTorque(float t) { motorTorque_ = t; }
  // Newton-metres, never negative.
  float brakeTorque() const { return brakeTorque_; }
  void setBrakeTorque(float t) { brakeTorque_ = t < 0 ? 0 : t; }
  // The ground ray sees static colliders only: cheaper, and all a car on a track needs. Off by
  // default: a moving body under the wheel is ground too, and takes the reaction of its forces.
  bool staticGroundOnly() const { return staticGroundOnly_; }
  void setStaticGroundOnly(bool only) { staticGroundOnly_ = only; }

  // Degrees about the object's up axis; positive turns right.
  float steerAngle() const { return steerAngle_; }
  void setSteerAngle(float deg) { steerAngle_ = deg; }

  // Spin in revolutions per minute; positive rolls forwards.
  float rpm() const;
  bool isGrounded() const { return grounded_; }
  // The last step's contact; false (hit left unchanged) when the wheel is in the air.
  bool getGroundHit(WheelHit& hit) const;
  // Centre and rotation of the wheel mesh: down the travel, steered and spun.
  void getWorldPose(Vec3& pos, Quat& rot) const;
  RigidBody* attachedRigidbody() const;

  void onEnable() override;
  void onDisable() override;

  // One physics step for the wheels of one body; the world calls it before its own step.
  static void simulate(PhysicsWorld& world, RigidBody& body, const std::vector<WheelCollider*>& wheels,
                       float dt);

 private:
  friend class PhysicsWorld;
  friend class physics_detail::BodySync;
  struct StepState;

  float radius_ = 0.5f;
  float suspensionDistance_ = 0.3f;
  JointSpring spring_;
  Vec3 center_;
  float mass_ = 20.0f;
  float wheelDampingRate_ = 0.25f;
  float forceAppPointDistance_ = 0.0f;
  float rollingResistance_ = 0.015f;
  WheelFrictionCurve forwardFriction_{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque_ = 0.0f;
  float brakeTorque_ = 0.0f;
  float steerAngle_ = 0.0f;
  bool staticGroundOnly_ = false;

  float spin_ = 0.0f;        // rad/s
  float spinAngle_ = 0.0f;   // degrees, for the mesh
  float extension_ = -1.0f;  // metres down the travel at the last step; < 0 before the first step
  bool grounded_ = false;
  WheelHit hit_;
  PhysicsWorld* world_ = nullptr;
  uint64_t id_ = 0;
  bool warnedNoBody_ = false;
};

}  // namespace tx
