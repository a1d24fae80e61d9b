#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/physics/PhysicsTypes.h"

namespace tx {

class PhysicsWorld;
namespace physics_detail {
struct BodyRec;
class BodySync;
}

// A simulated body. Its shape is made of the colliders on its object and its children (down to
// the next body). After each physics step the body writes its pose to its object's transform;
// moving the transform by hand teleports the body (a kinematic body follows its transform and
// pushes dynamic bodies along). Bodies never sleep.
class RigidBody : public Component {
  TX_COMPONENT(RigidBody)
 public:
  enum class Interpolation { None, Interpolate };

  RigidBody() = default;
  RigidBody(const RigidBody& other);
  ~RigidBody() override;

  float mass() const { return mass_; }
  void setMass(float kg);
  // Linear damping: every step v *= 1 / (1 + drag * dt). Angular drag does the same to the spin.
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  // Spin is clamped to this many radians per second.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float w);

  // Centre of mass in the object's local space. Computed from the colliders (volume weighted)
  // until it is set.
  Vec3 centerOfMass() const;
  void setCenterOfMass(const Vec3& local);
  void resetCenterOfMass();
  Vec3 worldCenterOfMass() const;
  // Principal moments (kg·m²) in the body's frame.
  Vec3 inertiaTensor() const;

  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool k);
  // Kept for the renderer; transforms always hold the pose of the last physics step.
  Interpolation interpolation() const { return interpolation_; }
  void setInterpolation(Interpolation i) { interpolation_ = i; }
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool g);
  // RigidbodyConstraints bits, in world axes.
  unsigned constraints() const { return constraints_; }
  void setConstraints(unsigned c);
  bool freezeRotation() const { return (constraints_ & RigidbodyConstraints::FreezeRotation) != 0; }
  void setFreezeRotation(bool f);

  // World-space velocity of the centre of mass (m/s) and spin (rad/s).
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  Vec3 getPointVelocity(const Vec3& worldPoint) const;
  Vec3 getRelativePointVelocity(const Vec3& localPoint) const;

  // Forces and torques do nothing on a kinematic body or one that is not in a world.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
  // A push away from position, strongest there and falling linearly to nothing at radius,
  // applied at the point of the body's bounds nearest the centre. upwardsModifier lowers the
  // centre by that much, which lifts what it pushes.
  void addExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  // The object's world pose; setting it teleports the body (keeping its velocity).
  Vec3 position() const;
  void setPosition(const Vec3& p);
  Quat rotation() const;
  void setRotation(const Quat& q);

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  friend class physics_detail::BodySync;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7.0f;
  bool customCenterOfMass_ = false;
  Vec3 centerOfMass_;
  bool isKinematic_ = false;
  Interpolation interpolation_ = Interpolation::None;
  bool useGravity_ = true;
  unsigned constraints_ = 0;
  // Velocities given while the body is not in a world; used when it joins.
  Vec3 velocity_;
  Vec3 angularVelocity_;
  PhysicsWorld* world_ = nullptr;
  physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace tx
