// The world's face: the step in its order, queries, and components joining and leaving. The work
// is done by the parts of this folder:
//   ColliderShapes       collider -> Bullet shape, mesh preparation
//   BodySync             records, attachments, compounds, mass, poses to and from Bullet
//   ContactsAndTriggers  pair filter, contact materials, trigger and collision callbacks
//   Queries              rays and overlaps (BoxRay: the exact ray test for boxes)
//   PairAlgorithms       the narrow phase each pair of shapes gets (TriggerOverlap: trigger
//                        pairs, overlap only)
//   StaticTree           the static colliders on their own, for queries that skip bodies
//                        (TriangleGrid: the static meshes' triangles, for rays and near tests)
//   SweptWorld           Bullet's world, with fast compound bodies stopped where a sweep hits,
//                        refreshing the boxes of the moving objects only
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/BodySync.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactsAndTriggers.h"
#include "engine/physics/PairAlgorithms.h"
#include "engine/physics/Queries.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/StaticTree.h"
#include "engine/physics/SweptWorld.h"
#include "engine/physics/WheelCollider.h"

namespace tx {

using namespace physics_detail;

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  StaticTree statics;
  FilteredDispatcher dispatcher{&config, statics.triangles()};
  PairAlgorithms pairAlgorithms{dispatcher, config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SweptWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter pairFilter;
  BodySync records;
  ContactTracker contacts;

  explicit Impl(PhysicsWorld& owner) : records(owner, world, statics) {
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    world.setForceUpdateAllAabbs(false);
    world.setMovers([this]() -> const std::vector<btCollisionObject*>& { return records.movers(); });
    // A moving body's broadphase box reaches half its size ahead in the way it moves, so a car at
    // speed is re-sorted into the tree (and looked at against every static collider) every few
    // steps instead of every step. Only the pairs looked at change, not what collides.
    broadphase.setVelocityPrediction(1.0f);
    world.setGravity(toBt(owner.gravity()));
    installMaterialCallback();
  }

  // Queries see colliders and bodies that joined since the last step.
  void syncForQuery() {
    if (records.needsSync()) records.sync();
  }

  QuerySpace space() { return QuerySpace{world, statics, records.movers()}; }
  static QueryFilter queryFilter(LayerMask mask, QueryTriggers triggers, QueryBodies bodies,
                                 const BodyRec* ignore = nullptr) {
    return QueryFilter{mask, triggers == QueryTriggers::Collide, bodies == QueryBodies::Collide, ignore};
  }
};

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(&scene), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  for (auto& c : impl_->records.colliders) {
    c->comp->world_ = nullptr;
    c->comp->rec_ = nullptr;
  }
  for (auto& b : impl_->records.bodies) {
    b->comp->world_ = nullptr;
    b->comp->rec_ = nullptr;
  }
  for (WheelCollider* w : impl_->records.wheels) w->world_ = nullptr;
}

PhysicsWorld* PhysicsWorld::active() {
  Scene* s = engine().activeScene();
  return s ? &s->extension<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::setGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world.setGravity(toBt(g));
  for (auto& b : impl_->records.bodies)
    if (b->comp->useGravity()) b->body->setGravity(toBt(g));
}

size_t PhysicsWorld::bodyCount() const { return impl_->records.bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return impl_->records.colliders.size(); }
size_t PhysicsWorld::wheelCount() const { return impl_->records.wheels.size(); }

void PhysicsWorld::sync() { impl_->records.sync(); }

void PhysicsWorld::step(float dt) {
  Impl& w = *impl_;
  w.records.syncPoses();
  for (auto& bp : w.records.bodies) {
    BodyRec& b = *bp;
    if (!b.inWorld || b.comp->isKinematic()) continue;
    btRigidBody& rb = *b.body;
    rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + b.comp->drag() * dt)));
    rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + b.comp->angularDrag() * dt)));
    b.preVel = toTx(rb.getLinearVelocity());
    b.preAngVel = toTx(rb.getAngularVelocity());
    b.preCom = toTx(rb.getCenterOfMassPosition());
  }
  for (auto& bp : w.records.bodies) {
    BodyRec& b = *bp;
    if (b.inWorld && !b.comp->isKinematic() && !b.wheels.empty())
      WheelCollider::simulate(*this, *b.comp, b.wheels, dt);
  }
  w.world.stepSimulation(dt, 0, dt);
  w.records.writeBack();
  w.contacts.deliver(w.dispatcher);
}

// ---- queries ----

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers, QueryBodies bodies) {
  return raycastIgnoring(nullptr, origin, direction, maxDistance, mask, triggers, bodies);
}

std::optional<RaycastHit> PhysicsWorld::raycastIgnoring(const RigidBody* ignore, const Vec3& origin,
                                                        const Vec3& direction, float maxDistance,
                                                        LayerMask mask, QueryTriggers triggers,
                                                        QueryBodies bodies) {
  Impl& w = *impl_;
  w.syncForQuery();
  const BodyRec* ignoreRec = ignore && ignore->world_ == this ? ignore->rec_ : nullptr;
  return firstHit(w.space(), origin, direction, maxDistance,
                  Impl::queryFilter(mask, triggers, bodies, ignoreRec));
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers, QueryBodies bodies) {
  Impl& w = *impl_;
  w.syncForQuery();
  return allHits(w.space(), origin, direction, maxDistance, Impl::queryFilter(mask, triggers, bodies));
}

std::optional<RaycastHit> PhysicsWorld::linecast(const Vec3& a, const Vec3& b, LayerMask mask,
                                                 QueryTriggers triggers, QueryBodies bodies) {
  Vec3 d = b - a;
  return raycast(a, d, d.length(), mask, triggers, bodies);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers, QueryBodies bodies) {
  Impl& w = *impl_;
  w.syncForQuery();
  return sphereOverlaps(w.space(), center, radius, Impl::queryFilter(mask, triggers, bodies));
}

// ---- membership ----

void PhysicsWorld::addCollider(Collider& c) {
  if (c.rec_) return;
  BodySync& r = impl_->records;
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->id = r.nextId++;
  rec->tag.collider = rec.get();
  c.rec_ = rec.get();
  c.world_ = this;
  r.colliders.push_back(std::move(rec));
  r.topologyChanged();
}

void PhysicsWorld::removeCollider(Collider& c) {
  BodySync& r = impl_->records;
  ColliderRec* rec = c.rec_;
  if (!rec || c.world_ != this) return;
  impl_->contacts.closePairs(rec->id);
  r.detach(*rec);
  c.rec_ = nullptr;
  c.world_ = nullptr;
  r.colliders.erase(
      std::find_if(r.colliders.begin(), r.colliders.end(), [&](auto& p) { return p.get() == rec; }));
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (!c.rec_) return;
  c.rec_->dirty = true;
  impl_->records.shapesChanged();
}

void PhysicsWorld::addBody(RigidBody& b) {
  if (b.rec_) return;
  BodySync& r = impl_->records;
  auto rec = std::make_unique<BodyRec>();
  rec->comp = &b;
  rec->id = r.nextId++;
  rec->tag.kind = ObjTag::Kind::Body;
  rec->tag.body = rec.get();
  rec->compound = std::make_unique<btCompoundShape>();
  rec->placeholder = std::make_unique<btSphereShape>(0.05f);
  btRigidBody::btRigidBodyConstructionInfo info(b.mass(), nullptr, rec->compound.get(), btVector3(1, 1, 1));
  rec->body = std::make_unique<btRigidBody>(info);
  rec->body->setUserPointer(&rec->tag);
  const Transform& t = b.transform();
  rec->body->setWorldTransform(makeTransform(t.position(), t.rotation()));
  rec->body->setLinearVelocity(toBt(b.velocity_));
  rec->body->setAngularVelocity(toBt(b.angularVelocity_));
  b.rec_ = rec.get();
  b.world_ = this;
  r.bodies.push_back(std::move(rec));
  r.topologyChanged();
}

void PhysicsWorld::removeBody(RigidBody& b) {
  BodySync& r = impl_->records;
  BodyRec* rec = b.rec_;
  if (!rec || b.world_ != this) return;
  r.dismantle(*rec);
  for (auto& c : r.colliders)
    if (c->body == rec) {
      r.detach(*c);
      c->body = nullptr;
      c->dirty = true;
    }
  // A body that comes back starts at rest, as when it was first created.
  b.velocity_ = {};
  b.angularVelocity_ = {};
  b.rec_ = nullptr;
  b.world_ = nullptr;
  r.bodies.erase(std::find_if(r.bodies.begin(), r.bodies.end(), [&](auto& p) { return p.get() == rec; }));
  r.topologyChanged();
}

void PhysicsWorld::bodyChanged(RigidBody& b) {
  if (!b.rec_) return;
  BodySync& r = impl_->records;
  b.rec_->dirty = true;
  // A mesh on the body changes form with the body's kind (triangles or hull).
  for (auto& c : r.colliders)
    if (c->body == b.rec_ && c->comp->kind() == Collider::Kind::Mesh) c->dirty = true;
  r.shapesChanged();
}

void PhysicsWorld::bodyMoved(RigidBody& b) {
  BodyRec* rec = b.rec_;
  if (!rec || b.world_ != this) return;
  const Transform& t = b.transform();
  impl_->records.moveBodyTo(*rec, t.position(), t.rotation(), !b.isKinematic());
}

void PhysicsWorld::bodySettingsChanged(RigidBody& b) {
  BodyRec* rec = b.rec_;
  if (!rec || b.world_ != this) return;
  impl_->records.applyGravity(*rec);
  impl_->records.applyConstraints(*rec);
}

void PhysicsWorld::addWheel(WheelCollider& wheel) {
  if (wheel.world_) return;
  BodySync& r = impl_->records;
  wheel.world_ = this;
  wheel.id_ = r.nextId++;
  r.wheels.push_back(&wheel);
  r.topologyChanged();
}

void PhysicsWorld::removeWheel(WheelCollider& wheel) {
  BodySync& r = impl_->records;
  if (wheel.world_ != this) return;
  wheel.world_ = nullptr;
  r.wheels.erase(std::remove(r.wheels.begin(), r.wheels.end(), &wheel), r.wheels.end());
  for (auto& b : r.bodies)
    b->wheels.erase(std::remove(b->wheels.begin(), b->wheels.end(), &wheel), b->wheels.end());
}

void PhysicsWorld::clear() {
  BodySync& r = impl_->records;
  std::vector<RigidBody*> bodies;
  std::vector<Collider*> colliders;
  std::vector<WheelCollider*> wheels = r.wheels;
  for (auto& b : r.bodies) bodies.push_back(b->comp);
  for (auto& c : r.colliders) colliders.push_back(c->comp);
  std::vector<std::pair<Vec3, Vec3>> motion;
  for (RigidBody* b : bodies) motion.emplace_back(b->velocity(), b->angularVelocity());
  for (Collider* c : colliders) removeCollider(*c);
  for (RigidBody* b : bodies) removeBody(*b);
  for (WheelCollider* wh : wheels) removeWheel(*wh);
  impl_->contacts.clear();
  // Objects kept alive across the load carry on in the world of the scene they now belong to.
  auto rehome = [this](Component& c, auto add) {
    Scene* s = c.object().scene();
    if (s && s != scene_ && !s->dormant() && c.isActiveAndEnabled()) add(s->extension<PhysicsWorld>());
  };
  for (size_t i = 0; i < bodies.size(); ++i) {
    RigidBody* b = bodies[i];
    rehome(*b, [&](PhysicsWorld& pw) {
      b->velocity_ = motion[i].first;
      b->angularVelocity_ = motion[i].second;
      pw.addBody(*b);
    });
  }
  for (Collider* c : colliders) rehome(*c, [c](PhysicsWorld& pw) { pw.addCollider(*c); });
  for (WheelCollider* wh : wheels) rehome(*wh, [wh](PhysicsWorld& pw) { pw.addWheel(*wh); });
}

}  // namespace tx
