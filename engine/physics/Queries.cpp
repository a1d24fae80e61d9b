#include "engine/physics/Queries.h"

#include <algorithm>

#include "engine/physics/BoxRay.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/StaticTree.h"

namespace tx::physics_detail {

namespace {

using Kind = ObjTag::Kind;

constexpr float kMaxRayLength = 1.0e5f;

// Whether a broadphase leaf can hold anything the query sees.
bool objectVisible(const ObjTag* t, const QueryFilter& f) {
  if (!t) return false;
  if (f.ignore && t->body == f.ignore) return false;
  if (t->kind == Kind::Trigger && !f.triggers) return false;
  if (t->kind == Kind::Body && t->body->solids.empty()) return false;
  return (t->layers & f.mask) != 0;
}

bool colliderVisible(const ColliderRec* c, const QueryFilter& f) {
  return c && (c->layer & f.mask) && (f.triggers || !c->comp->isTrigger());
}

struct RayQuery : btCollisionWorld::RayResultCallback {
  struct Found {
    ColliderRec* rec;
    float fraction;
    btVector3 normal;
  };
  const QueryFilter& filter;
  bool all;
  Found best{nullptr, 2.0f, {}};
  std::vector<Found> found;
  float minFraction;  // a hit at the very origin means the ray starts inside: that collider is not seen

  RayQuery(const QueryFilter& f, bool a, float length) : filter(f), all(a), minFraction(1e-6f / length) {
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ObjTag* t = tagOf(r.m_collisionObject);
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = t->kind == Kind::Body ? childOf(*t->body, index) : t->collider;
    if (!colliderVisible(c, filter) || r.m_hitFraction < minFraction) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    offer(c, r.m_hitFraction, n);
    return m_closestHitFraction;
  }

  // A hit on a visible collider, the normal in world space.
  void offer(ColliderRec* c, btScalar fraction, const btVector3& normal) {
    if (all) {
      found.push_back({c, fraction, normal});
    } else if (fraction < best.fraction) {
      best = {c, fraction, normal};
      m_closestHitFraction = fraction;
    }
  }
};

// The query's ray through the triangle grid of the static meshes.
struct GridRay : TriangleGrid::Ray {
  RayQuery& query;
  explicit GridRay(RayQuery& q) : query(q) { reach = q.m_closestHitFraction; }
  bool sees(const ObjTag& owner) override {
    return objectVisible(&owner, query.filter) && colliderVisible(owner.collider, query.filter);
  }
  void hit(const ObjTag& owner, btScalar fraction, const btVector3& normal) override {
    if (fraction < query.minFraction) return;
    query.offer(owner.collider, fraction, normal);
    if (!query.all) reach = query.m_closestHitFraction;
  }
};

struct OverlapQuery : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe;
  const QueryFilter& filter;
  std::vector<ColliderRec*> found;

  OverlapQuery(const btCollisionObject* p, const QueryFilter& f) : probe(p), filter(f) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return objectVisible(tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), filter);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;
    bool probeFirst = w0->getCollisionObject() == probe;
    ColliderRec* c =
        probeFirst ? resolve(w1->getCollisionObject(), i1) : resolve(w0->getCollisionObject(), i0);
    if (colliderVisible(c, filter) && std::find(found.begin(), found.end(), c) == found.end())
      found.push_back(c);
    return 0;
  }
};

// The ray as a unit direction and a length Bullet can take; false when it has neither.
bool prepareRay(const Vec3& direction, float maxDistance, Vec3& dir, float& length) {
  float len = direction.length();
  if (len < 1e-9f || !(maxDistance > 0)) return false;
  dir = direction / len;
  length = std::min(maxDistance, kMaxRayLength);
  return true;
}

// A compound child's hits, told to the query with the child's place in the compound.
struct ChildRay : btCollisionWorld::RayResultCallback {
  btCollisionWorld::RayResultCallback& query;
  int child;
  ChildRay(btCollisionWorld::RayResultCallback& q, int i) : query(q), child(i) {
    m_closestHitFraction = q.m_closestHitFraction;
    m_flags = q.m_flags;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btCollisionWorld::LocalShapeInfo info{-1, child};
    btCollisionWorld::LocalRayResult placed(r.m_collisionObject, &info, r.m_hitNormalLocal, r.m_hitFraction);
    m_closestHitFraction = query.addSingleResult(placed, normalInWorldSpace);
    return m_closestHitFraction;
  }
};

// The ray against one shape of an object placed at `at`: a box exactly, anything else by Bullet
// (meshes by their triangles, which is exact; spheres, capsules and hulls by its convex cast).
void rayTestShape(const btTransform& from, const btTransform& to, btCollisionObject& object,
                  const btCollisionShape& shape, const btTransform& at, int child,
                  btCollisionWorld::RayResultCallback& q) {
  if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) {
    if (child < 0) {
      btCollisionWorld::rayTestSingle(from, to, &object, &shape, at, q);
    } else {
      ChildRay childRay(q, child);
      btCollisionWorld::rayTestSingle(from, to, &object, &shape, at, childRay);
    }
    return;
  }
  const auto& box = static_cast<const btBoxShape&>(shape);
  BoxRayHit hit;
  if (!rayRoundedBox(at.invXform(from.getOrigin()), at.invXform(to.getOrigin()),
                     box.getHalfExtentsWithoutMargin(), box.getMargin(), hit) ||
      !(hit.fraction < q.m_closestHitFraction))
    return;
  btCollisionWorld::LocalShapeInfo info{-1, child};
  btCollisionWorld::LocalRayResult r(&object, child < 0 ? nullptr : &info, at.getBasis() * hit.normal,
                                     hit.fraction);
  q.addSingleResult(r, true);
}

// The ray against one object; a body's compound child by child, skipping those whose box it misses.
void rayTestObject(const btTransform& from, const btTransform& to, btCollisionObject& object,
                   btCollisionWorld::RayResultCallback& q) {
  const btCollisionShape& shape = *object.getCollisionShape();
  const btTransform& at = object.getWorldTransform();
  if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
    rayTestShape(from, to, object, shape, at, -1, q);
    return;
  }
  const auto& compound = static_cast<const btCompoundShape&>(shape);
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    const btCollisionShape& part = *compound.getChildShape(i);
    const btTransform partAt = at * compound.getChildTransform(i);
    btVector3 lo, hi, normal;
    btScalar enter = 1;
    part.getAabb(partAt, lo, hi);
    if (btRayAabb(from.getOrigin(), to.getOrigin(), lo, hi, enter, normal))
      rayTestShape(from, to, object, part, partAt, i, q);
  }
}

// The ray cut short at the nearest hit so far, for the objects tried after it: their triangle trees
// are walked only over the part of the ray that can still give a nearer hit (a wheel's ray ends on
// the road; the ground and the walls whose boxes it starts in are then hardly walked at all). Hits
// reach the query as fractions of the whole ray.
struct ShortenedRay : btCollisionWorld::RayResultCallback {
  RayQuery& query;
  btScalar reach;  // the fraction of the whole ray this one covers
  ShortenedRay(RayQuery& q, btScalar r) : query(q), reach(r) {
    m_closestHitFraction = 1;
    m_flags = q.m_flags;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    btCollisionWorld::LocalRayResult whole(r.m_collisionObject, r.m_localShapeInfo, r.m_hitNormalLocal,
                                           r.m_hitFraction * reach);
    m_closestHitFraction = std::min(btScalar(1), query.addSingleResult(whole, normalInWorldSpace) / reach);
    return m_closestHitFraction;
  }
};

// The broadphase boxes of objects the segment crosses, told to `visit` with the fraction where the
// segment enters each box.
template <class Visit>
struct CrossedBoxes {
  Visit& visit;
  btVector3 from, inverse;
  unsigned signs[3];
  btScalar length;
  CrossedBoxes(Visit& v, const btVector3& f, const btVector3& to) : visit(v), from(f) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      signs[i] = inverse[i] < 0;
    }
    length = dir.dot(to - from);
  }
  void operator()(btCollisionObject* o) const {
    const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (!proxy) return;
    btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
    btScalar enter = 0;
    if (btRayAabb2(from, inverse, signs, bounds, enter, 0, length)) visit(o, length > 0 ? enter / length : btScalar(0));
  }
};

// The ray through the static meshes' triangle grid, then over the static tree, and over the moving
// objects when bodies are wanted (cheaper than walking the broadphase, whose tree holds the statics
// too). The objects are tried nearest box first, and none whose box starts beyond the closest hit
// so far.
void castRay(const QuerySpace& space, const Vec3& from, const Vec3& to, RayQuery& q) {
  const btVector3 a = toBt(from), b = toBt(to);
  GridRay grid(q);
  space.statics.triangles().raycast(a, b, grid);
  struct Candidate {
    btScalar enter;
    size_t order;  // as the tree gave them, for equal entries
    btCollisionObject* object;
  };
  thread_local std::vector<Candidate> candidates;
  candidates.clear();
  auto add = [&](btCollisionObject* o, btScalar enter) {
    if (objectVisible(tagOf(o), q.filter)) candidates.push_back({enter, candidates.size(), o});
  };
  space.statics.raycast(a, b, q.filter.triggers, add);
  if (q.filter.bodies) {
    const CrossedBoxes<decltype(add)> crossed(add, a, b);
    for (btCollisionObject* o : space.movers) crossed(o);
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    return x.enter != y.enter ? x.enter < y.enter : x.order < y.order;
  });
  const btTransform fromT(btQuaternion::getIdentity(), a), toT(btQuaternion::getIdentity(), b);
  for (const Candidate& c : candidates) {
    if (c.enter > q.m_closestHitFraction) break;
    if (q.all || !(q.m_closestHitFraction < 1)) {
      rayTestObject(fromT, toT, *c.object, q);
      continue;
    }
    const btScalar reach = q.m_closestHitFraction;
    ShortenedRay shortened(q, reach);
    rayTestObject(fromT, btTransform(btQuaternion::getIdentity(), a + (b - a) * reach), *c.object, shortened);
  }
}

RaycastHit makeHit(const RayQuery::Found& f, const Vec3& from, const Vec3& dir, float length) {
  RaycastHit h;
  h.distance = f.fraction * length;
  h.point = from + dir * h.distance;
  Vec3 n = toTx(f.normal).normalized();
  if (n.dot(dir) > 0) n = -n;
  h.normal = n;
  h.collider = f.rec->comp;
  // The record's body is the collider's attached body: both are the nearest enabled body above it.
  h.rigidbody = f.rec->body ? f.rec->body->comp : nullptr;
  return h;
}

}  // namespace

std::optional<RaycastHit> firstHit(const QuerySpace& space, const Vec3& origin, const Vec3& direction,
                                   float maxDistance, const QueryFilter& filter) {
  Vec3 dir;
  float dist;
  if (!prepareRay(direction, maxDistance, dir, dist)) return std::nullopt;
  RayQuery q(filter, false, dist);
  castRay(space, origin, origin + dir * dist, q);
  if (!q.best.rec) return std::nullopt;
  return makeHit(q.best, origin, dir, dist);
}

std::vector<RaycastHit> allHits(const QuerySpace& space, const Vec3& origin, const Vec3& direction,
                                float maxDistance, const QueryFilter& filter) {
  std::vector<RaycastHit> out;
  Vec3 dir;
  float dist;
  if (!prepareRay(direction, maxDistance, dir, dist)) return out;
  RayQuery q(filter, true, dist);
  castRay(space, origin, origin + dir * dist, q);
  // One hit per collider, the nearest; then nearest first, ties by join order.
  std::sort(q.found.begin(), q.found.end(), [](const auto& a, const auto& b) {
    return a.rec->id != b.rec->id ? a.rec->id < b.rec->id : a.fraction < b.fraction;
  });
  q.found.erase(std::unique(q.found.begin(), q.found.end(),
                            [](const auto& a, const auto& b) { return a.rec == b.rec; }),
                q.found.end());
  std::sort(q.found.begin(), q.found.end(), [](const auto& a, const auto& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.rec->id < b.rec->id;
  });
  for (auto& f : q.found) out.push_back(makeHit(f, origin, dir, dist));
  return out;
}

std::vector<Collider*> sphereOverlaps(const QuerySpace& space, const Vec3& center, float radius,
                                      const QueryFilter& filter) {
  std::vector<Collider*> out;
  if (!(radius > 0)) return out;
  btSphereShape shape(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(makeTransform(center, Quat{}));
  OverlapQuery q(&probe, filter);
  if (filter.bodies) {
    space.world.contactTest(&probe, q);
  } else {
    btVector3 lo, hi;
    shape.getAabb(probe.getWorldTransform(), lo, hi);
    space.statics.overlap(lo, hi, [&](btCollisionObject* o) {
      if (objectVisible(tagOf(o), filter)) space.world.contactPairTest(&probe, o, q);
    });
  }
  std::sort(q.found.begin(), q.found.end(),
            [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
  for (ColliderRec* c : q.found) out.push_back(c->comp);
  return out;
}

}  // namespace tx::physics_detail
