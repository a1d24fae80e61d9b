/*
 * Keeps fast compound bodies from passing through things by shortening their motion for one step,
 * and refreshes boxes for the movers alone. Before Bullet moves the bodies, each fast one is swept
 * as a sphere along its predicted path; on a hit its velocities are scaled down, Bullet
 * integrates, and the saved velocities are put back. SweepHit decides which objects count as
 * obstacles.
 */
#include "engine/physics/SweptWorld.h"

namespace tx::physics_detail {

namespace {

// The first thing the moving body's swept sphere runs into: solid, not itself, allowed to collide
// with it, and approached rather than left behind.
struct SweepHit : btCollisionWorld::ClosestConvexResultCallback {
  SweepHit(const btRigidBody& me, const btVector3& from, const btVector3& to, btDispatcher& dispatcher,
           btScalar allowedPenetration)
      : ClosestConvexResultCallback(from, to), me_(me), dispatcher_(dispatcher), allowed_(allowedPenetration) {
    // The sweep filters by the body's own group and mask, so the body must already have a
    // broadphase handle.
    m_collisionFilterGroup = me.getBroadphaseHandle()->m_collisionFilterGroup;
    m_collisionFilterMask = me.getBroadphaseHandle()->m_collisionFilterMask;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == &me_ || !other->hasContactResponse()) return false;
    return ClosestConvexResultCallback::needsCollision(proxy) && dispatcher_.needsCollision(&me_, other);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* other = r.m_hitCollisionObject;
    if (other == &me_ || !other->hasContactResponse()) return 1;
    const btVector3 normal =
        normalInWorldSpace ? r.m_hitNormalLocal : other->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Motion along the normal is negative when approaching: 1 m straight down onto a floor gives
    // -1. Sliding gives 0 and leaving gives more, so both are passed over; otherwise a body
    // sliding along the ground would be held in place by it.
    if (normal.dot(m_convexToWorld - m_convexFromWorld) >= -allowed_) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }

  const btRigidBody& me_;
  btDispatcher& dispatcher_;
  btScalar allowed_;
};

}  // namespace

void SweptWorld::integrateTransforms(btScalar timeStep) {
  // A compound that would move further than its threshold in this step stops where its swept
  // sphere first touches something; it keeps its velocity, and the contact takes over next step.
  clamps_.resize(0);
  if (getDispatchInfo().m_useContinuous) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (!body->isActive() || body->isStaticOrKinematicObject() || body->getCollisionShape()->isConvex()) continue;
      const btScalar threshold = body->getCcdSquareMotionThreshold();
      if (threshold <= 0) continue;
      btTransform predicted;
      body->predictIntegratedTransform(timeStep, predicted);
      const btVector3 from = body->getWorldTransform().getOrigin();
      if ((predicted.getOrigin() - from).length2() <= threshold) continue;
      btSphereShape sphere(body->getCcdSweptSphereRadius());
      SweepHit hit(*body, from, predicted.getOrigin(), *getDispatcher(), getDispatchInfo().m_allowedCcdPenetration);
      // The orientation is held, as turning makes no difference to a sphere.
      btTransform to(body->getWorldTransform().getBasis(), predicted.getOrigin());
      convexSweepTest(&sphere, body->getWorldTransform(), to, hit);
      if (!hit.hasHit() || hit.m_closestHitFraction >= 1) continue;
      const btScalar f = hit.m_closestHitFraction;
      clamps_.push_back({body, body->getLinearVelocity(), body->getAngularVelocity()});
      // Scaling by the hit fraction makes the integration end at the touch: at 50 m/s with a hit
      // at 0.25, the body moves as if at 12.5 m/s.
      body->setLinearVelocity(body->getLinearVelocity() * f);
      body->setAngularVelocity(body->getAngularVelocity() * f);
    }
  }
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  // Restored so that the clamp costs the body no speed.
  for (int i = 0; i < clamps_.size(); ++i) {
    clamps_[i].body->setLinearVelocity(clamps_[i].linear);
    clamps_[i].body->setAngularVelocity(clamps_[i].angular);
  }
}

void SweptWorld::updateAabbs() {
  // Until setMovers has supplied a list, Bullet's full walk is used.
  if (!movers_) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  for (btCollisionObject* o : movers_())
    if (o->isActive()) updateSingleAabb(o);
}

}  // namespace tx::physics_detail
