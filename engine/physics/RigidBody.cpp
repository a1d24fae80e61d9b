/*
 * Holds the settings of a simulated body and passes them, with its velocities and the forces put
 * on it, to the Bullet body behind it. Enabling joins the scene's PhysicsWorld and disabling
 * leaves it; world_ and rec_ tell the methods which state they are in. Without a record,
 * velocities stay in plain fields and forces are dropped. With one, velocities are read from and
 * written to Bullet directly, while mass, constraints and pose are stored first and then reported
 * to the world.
 */
#include "engine/physics/RigidBody.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"

namespace tx {

using namespace physics_detail;

// Velocities are taken through the accessors, so copying a live body picks up its current motion
// from Bullet and not from the fields, which the setters leave alone while a record exists. world_
// and rec_ are not copied: the copy starts outside any world and joins through its own onEnable.
RigidBody::RigidBody(const RigidBody& o)
    : Component(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      maxAngularVelocity_(o.maxAngularVelocity_),
      customCenterOfMass_(o.customCenterOfMass_),
      centerOfMass_(o.centerOfMass_),
      isKinematic_(o.isKinematic_),
      interpolation_(o.interpolation_),
      useGravity_(o.useGravity_),
      constraints_(o.constraints_),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

RigidBody::~RigidBody() {
  if (world_) world_->removeBody(*this);
}

void RigidBody::onEnable() {
  Scene* s = object().scene();
  if (s && !s->dormant()) s->extension<PhysicsWorld>().addBody(*this);
}

void RigidBody::onDisable() {
  if (world_) world_->removeBody(*this);
}

void RigidBody::setMass(float kg) {
  // Written as a negated test so that NaN is refused along with zero, negatives and infinity.
  if (!(kg > 0) || !std::isfinite(kg)) {
    Log::error("rigid body on '" + transform().path() + "': mass " + std::to_string(kg) +
               " is not a positive number; keeping " + std::to_string(mass_));
    return;
  }
  mass_ = kg;
  if (world_) world_->bodyChanged(*this);
}

void RigidBody::setDrag(float d) { drag_ = d > 0 ? d : 0; }
void RigidBody::setAngularDrag(float d) { angularDrag_ = d > 0 ? d : 0; }

void RigidBody::setMaxAngularVelocity(float w) {
  maxAngularVelocity_ = w > 0 ? w : 0;
  if (rec_) {
    btVector3 v = rec_->body->getAngularVelocity();
    // Scales the spin down without changing its axis: with a limit of 7, a spin of 14 rad/s is
    // multiplied by 0.5.
    if (v.length2() > maxAngularVelocity_ * maxAngularVelocity_)
      rec_->body->setAngularVelocity(v.length2() > 0 ? v * (maxAngularVelocity_ / v.length()) : v);
  }
}

Vec3 RigidBody::centerOfMass() const {
  // The record's offset has the object's scale in it, so the scale is divided out: an offset of 1
  // at scale 2 is 0.5 locally. An axis scaled to zero gives 0 instead of a division by zero. While
  // the record is dirty the stored value answers instead.
  if (rec_ && !rec_->dirty) {
    Vec3 s = transform().lossyScale();
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.0f; };
    return {div(rec_->comOffset.x, s.x), div(rec_->comOffset.y, s.y), div(rec_->comOffset.z, s.z)};
  }
  return customCenterOfMass_ ? centerOfMass_ : Vec3{};
}

void RigidBody::setCenterOfMass(const Vec3& local) {
  customCenterOfMass_ = true;
  centerOfMass_ = local;
  if (world_) {
    world_->bodyChanged(*this);
    world_->sync();
  }
}

void RigidBody::resetCenterOfMass() {
  customCenterOfMass_ = false;
  if (world_) {
    world_->bodyChanged(*this);
    world_->sync();
  }
}

Vec3 RigidBody::worldCenterOfMass() const {
  // Bullet keeps a body's origin at its centre of mass, so no conversion is needed.
  if (rec_ && rec_->inWorld) return toTx(rec_->body->getCenterOfMassPosition());
  return transform().transformPoint(centerOfMass());
}

Vec3 RigidBody::inertiaTensor() const { return rec_ ? rec_->inertia : Vec3{}; }

void RigidBody::setIsKinematic(bool k) {
  if (k == isKinematic_) return;
  isKinematic_ = k;
  if (world_) world_->bodyChanged(*this);
}

void RigidBody::setUseGravity(bool g) {
  useGravity_ = g;
  if (world_) world_->bodySettingsChanged(*this);
}

void RigidBody::setConstraints(unsigned c) {
  constraints_ = c & RigidbodyConstraints::FreezeAll;
  if (world_) world_->bodySettingsChanged(*this);
}

void RigidBody::setFreezeRotation(bool f) {
  setConstraints(f ? constraints_ | RigidbodyConstraints::FreezeRotation
                   : constraints_ & ~RigidbodyConstraints::FreezeRotation);
}

Vec3 RigidBody::velocity() const { return rec_ ? toTx(rec_->body->getLinearVelocity()) : velocity_; }

void RigidBody::setVelocity(const Vec3& v) {
  if (rec_)
    rec_->body->setLinearVelocity(toBt(v));
  else
    velocity_ = v;
}

Vec3 RigidBody::angularVelocity() const {
  return rec_ ? toTx(rec_->body->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  Vec3 v = w;
  if (v.sqrLength() > maxAngularVelocity_ * maxAngularVelocity_) v = v.normalized() * maxAngularVelocity_;
  if (rec_)
    rec_->body->setAngularVelocity(toBt(v));
  else
    angularVelocity_ = v;
}

Vec3 RigidBody::getPointVelocity(const Vec3& p) const {
  if (!rec_) return velocity_ + angularVelocity_.cross(p - worldCenterOfMass());
  const btRigidBody& b = *rec_->body;
  // Despite its name, the Bullet call wants an offset from the centre of mass along world axes.
  return toTx(b.getVelocityInLocalPoint(toBt(p) - b.getCenterOfMassPosition()));
}

Vec3 RigidBody::getRelativePointVelocity(const Vec3& local) const {
  return getPointVelocity(transform().transformPoint(local));
}

namespace {
// The Bullet body when forces can act on it.
btRigidBody* movable(physics_detail::BodyRec* rec, bool kinematic) {
  return rec && !kinematic ? rec->body.get() : nullptr;
}
}  // namespace

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
  btRigidBody* b = movable(rec_, isKinematic_);
  if (!b) return;
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(toBt(f));
      break;
    case ForceMode::Acceleration:
      // Multiplying by mass cancels Bullet's division by it: 3 m/s² on 2 kg becomes 6 N.
      b->applyCentralForce(toBt(f * mass_));
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(toBt(f));
      break;
    case ForceMode::VelocityChange:
      // setLinearVelocity does not apply the linear factor, so it is applied here and an axis
      // whose factor is 0 gains nothing; the force and impulse calls do this themselves.
      b->setLinearVelocity(b->getLinearVelocity() + toBt(f) * b->getLinearFactor());
      break;
  }
}

void RigidBody::addRelativeForce(const Vec3& f, ForceMode mode) {
  addForce(transform().rotation() * f, mode);
}

void RigidBody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  btRigidBody* b = movable(rec_, isKinematic_);
  if (!b) return;
  btVector3 rel = toBt(p) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(toBt(f), rel);
      break;
    case ForceMode::Acceleration:
      b->applyForce(toBt(f * mass_), rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(toBt(f), rel);
      break;
    case ForceMode::VelocityChange:
      // The linear part comes out as f whatever the mass; the spin gained still depends on the
      // inertia and on how far p lies from the centre.
      b->applyImpulse(toBt(f * mass_), rel);
      break;
  }
}

void RigidBody::addTorque(const Vec3& t, ForceMode mode) {
  btRigidBody* b = movable(rec_, isKinematic_);
  if (!b) return;
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(toBt(t));
      break;
    case ForceMode::Acceleration: {
      // Torque that gives this angular acceleration: I·α in the body's principal frame.
      const btMatrix3x3& r = b->getWorldTransform().getBasis();
      btVector3 local = r.transpose() * toBt(t);
      btVector3 inv = b->getInvInertiaDiagLocal();
      // Bullet stores the inverse moment: at 0.5, a wanted 3 rad/s² needs a torque of 6. An
      // inverse of 0 means the body cannot be turned about that axis, so it gets no torque rather
      // than a division by zero.
      for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
      b->applyTorque(r * local);
      break;
    }
    case ForceMode::Impulse:
      b->applyTorqueImpulse(toBt(t));
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + toBt(t) * b->getAngularFactor());
      break;
  }
}

void RigidBody::addRelativeTorque(const Vec3& t, ForceMode mode) {
  addTorque(transform().rotation() * t, mode);
}

void RigidBody::addExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  btRigidBody* b = movable(rec_, isKinematic_);
  if (!b) return;
  btVector3 lo, hi;
  b->getAabb(lo, hi);
  Vec3 mn = toTx(lo), mx = toTx(hi);
  // Nearest point of the world-aligned box to the blast; a blast inside the box is its own nearest
  // point, at distance 0 and full strength.
  Vec3 nearest{clamp(position.x, mn.x, mx.x), clamp(position.y, mn.y, mx.y), clamp(position.z, mn.z, mx.z)};
  float distance = (nearest - position).length();
  float falloff = 1.0f;
  // A radius of zero or less switches the falloff off, so distance no longer matters. Otherwise a
  // blast 4 m away with a radius of 10 keeps 0.6 of its force.
  if (radius > 0) {
    if (distance > radius) return;
    falloff = 1.0f - distance / radius;
  }
  Vec3 from = position - Vec3::up() * upwardsModifier;
  Vec3 dir = nearest - from;
  // A blast inside the box with no upwards modifier has no direction yet: push towards the centre
  // of mass, or straight up if the blast sits right there.
  if (dir.sqrLength() < 1e-12f) dir = worldCenterOfMass() - from;
  if (dir.sqrLength() < 1e-12f) dir = Vec3::up();
  addForceAtPosition(dir.normalized() * (force * falloff), nearest, mode);
}

Vec3 RigidBody::position() const { return transform().position(); }

void RigidBody::setPosition(const Vec3& p) {
  transform().setPosition(p);
  if (world_) world_->bodyMoved(*this);
}

Quat RigidBody::rotation() const { return transform().rotation(); }

void RigidBody::setRotation(const Quat& q) {
  transform().setRotation(q);
  if (world_) world_->bodyMoved(*this);
}

}  // namespace tx
