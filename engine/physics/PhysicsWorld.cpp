#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

namespace tx {

using namespace physics_detail;
using Kind = ObjTag::Kind;

namespace {

// Contacts closer than this count as touching for collision callbacks (resting contacts hover
// around zero; Bullet keeps points up to 2 cm apart).
constexpr float kTouchDistance = 0.01f;
constexpr float kMaxRayLength = 1.0e5f;
constexpr float kTriangleMargin = 0.0f;
constexpr float kHullMargin = 0.01f;

ObjTag* tagOf(const btCollisionObject* o) { return o ? static_cast<ObjTag*>(o->getUserPointer()) : nullptr; }

ColliderRec* childOf(const BodyRec& b, int index) {
  // A mesh child reports its triangle, not its place in the compound; a lone child needs no index.
  if (b.solids.size() == 1) return b.solids[0];
  return index >= 0 && index < static_cast<int>(b.solids.size()) ? b.solids[index] : nullptr;
}

ColliderRec* resolve(const btCollisionObject* o, int index) {
  ObjTag* t = tagOf(o);
  if (!t) return nullptr;
  if (t->kind == Kind::Body) return childOf(*t->body, index);
  return t->collider;
}

LayerMask layersOf(const ObjTag& t) {
  if (t.kind != Kind::Body) return Layers::maskOf(t.collider->comp->layer());
  LayerMask m = 0;
  for (auto* c : t.body->solids) m |= Layers::maskOf(c->comp->layer());
  return m;
}

bool masksCollide(LayerMask a, LayerMask b) {
  for (int i = 0; i < Layers::kCount; ++i)
    if ((a & Layers::maskOf(i)) && (Layers::collisionMask(i) & b)) return true;
  return false;
}

bool isDynamic(const ObjTag& t) { return t.kind == Kind::Body && !t.body->comp->isKinematic(); }

// Which pairs Bullet may look at: never two parts of one body, never two static things, solid
// pairs only with a moving body on one side, and only layers that collide.
bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
  ObjTag* ta = tagOf(a);
  ObjTag* tb = tagOf(b);
  if (!ta || !tb) return false;
  if (!ta->body && !tb->body) return false;
  if (ta->body && ta->body == tb->body) return false;
  if (ta->kind == Kind::Body && ta->body->solids.empty()) return false;
  if (tb->kind == Kind::Body && tb->body->solids.empty()) return false;
  bool trigger = ta->kind == Kind::Trigger || tb->kind == Kind::Trigger;
  if (!trigger && !isDynamic(*ta) && !isDynamic(*tb)) return false;
  return masksCollide(layersOf(*ta), layersOf(*tb));
}

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return pairAllowed(static_cast<btCollisionObject*>(p0->m_clientObject),
                       static_cast<btCollisionObject*>(p1->m_clientObject));
  }
};

// Re-checks the filter every step, so layer changes take effect on pairs already found.
struct FilteredDispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsCollision(a, b) && pairAllowed(a, b);
  }
};

// Surface values of a new contact: the average of both colliders' materials.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                      const btCollisionObjectWrapper* w1, int, int i1) {
  static const PhysicMaterial fallback;
  ColliderRec* c0 = resolve(w0->getCollisionObject(), i0);
  ColliderRec* c1 = resolve(w1->getCollisionObject(), i1);
  const PhysicMaterial& m0 = c0 ? c0->comp->material() : fallback;
  const PhysicMaterial& m1 = c1 ? c1->comp->material() : fallback;
  cp.m_combinedFriction = 0.5f * (m0.dynamicFriction + m1.dynamicFriction);
  cp.m_combinedRestitution = 0.5f * (m0.bounciness + m1.bounciness);
  return true;
}

Vec3 absVec(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float maxComp(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

btTransform makeTransform(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

bool nearlySame(const Vec3& a, const Vec3& b) { return (a - b).sqrLength() < 1e-10f; }
bool nearlySame(const Quat& a, const Quat& b) { return std::fabs(a.dot(b)) > 1.0f - 1e-7f; }

using PairKey = std::pair<uint64_t, uint64_t>;

struct PairState {
  Ref<Collider> a;  // lower id
  Ref<Collider> b;
};

struct Touch {
  Ref<Collider> a;  // lower id
  Ref<Collider> b;
  ColliderRec* ra = nullptr;
  ColliderRec* rb = nullptr;
  std::vector<ContactPoint> contacts;  // normals towards a
};

// The prepared form of a collision mesh, shared by every collider using the same data.
struct MeshCache {
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

std::string pathOf(const Component& c) { return c.transform().path(); }

}  // namespace

struct PhysicsWorld::Impl {
  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  FilteredDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  std::vector<std::unique_ptr<ColliderRec>> colliders;  // in the order they joined (id order)
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<WheelCollider*> wheels;
  uint64_t nextId = 1;
  bool topologyDirty = false;
  bool anyDirty = false;

  std::map<PairKey, PairState> triggerPairs;
  std::map<PairKey, PairState> collisionPairs;
  std::vector<PairState> pendingExits;

  explicit Impl(PhysicsWorld& o) : owner(o) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setForceUpdateAllAabbs(false);
    world.setGravity(toBt(o.gravity_));
    gContactAddedCallback = combineMaterials;
  }

  ~Impl() {
    for (auto& b : bodies)
      if (b->inWorld) world.removeRigidBody(b->body.get());
    for (auto& c : colliders)
      if (c->object) world.removeCollisionObject(c->object.get());
  }

  // ---- lookups ----

  BodyRec* findBody(const Component& c) const {
    for (const SceneObject* o = &c.object(); o;
         o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
      RigidBody* rb = o->getComponent<RigidBody>();
      if (rb && rb->rec_ && rb->world_ == &owner) return rb->rec_;
    }
    return nullptr;
  }

  // ---- taking colliders and bodies apart ----

  // Takes the body out of Bullet and empties its compound; rebuilt at the next sync.
  void dismantle(BodyRec& b) {
    if (b.inWorld) {
      world.removeRigidBody(b.body.get());
      b.inWorld = false;
    }
    while (b.compound->getNumChildShapes() > 0)
      b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    for (auto* s : b.solids) s->childIndex = -1;
    b.solids.clear();
    b.dirty = true;
    anyDirty = true;
  }

  void detach(ColliderRec& c) {
    if (c.object) {
      world.removeCollisionObject(c.object.get());
      c.object.reset();
    }
    if (c.childIndex >= 0 && c.body) dismantle(*c.body);
    c.childIndex = -1;
  }

  void closePairs(uint64_t id) {
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
      if (it->first.first == id || it->first.second == id) {
        pendingExits.push_back(it->second);
        it = triggerPairs.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = collisionPairs.begin(); it != collisionPairs.end();)
      it = (it->first.first == id || it->first.second == id) ? collisionPairs.erase(it) : std::next(it);
  }

  // ---- shapes ----

  std::shared_ptr<MeshCache> meshCache(const CollisionMesh& mesh) {
    if (auto cached = std::static_pointer_cast<MeshCache>(mesh.cache)) return cached;
    auto cache = std::make_shared<MeshCache>();
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(mesh.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(mesh.vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
    part.m_vertexStride = sizeof(Vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    cache->array = std::make_unique<btTriangleIndexVertexArray>();
    cache->array->addIndexedMesh(part, PHY_INTEGER);
    cache->shape = std::make_unique<btBvhTriangleMeshShape>(cache->array.get(), true, true);
    cache->shape->setMargin(kTriangleMargin);
    mesh.cache = cache;
    return cache;
  }

  // Builds the Bullet shape for the collider at its object's current scale. False when the
  // collider has nothing to offer (logged).
  bool buildShape(ColliderRec& rec) {
    Collider& c = *rec.comp;
    rec.shape.reset();
    rec.meshKeep.reset();
    Vec3 scale = absVec(c.transform().lossyScale());
    rec.lastScale = c.transform().lossyScale();
    constexpr float kMin = 1e-4f;
    switch (c.kind()) {
      case Collider::Kind::Box: {
        Vec3 h = absVec(static_cast<BoxCollider&>(c).size()).scaled(scale) * 0.5f;
        h = {std::max(h.x, kMin), std::max(h.y, kMin), std::max(h.z, kMin)};
        auto box = std::make_unique<btBoxShape>(toBt(h));
        box->setMargin(std::min(0.04f, 0.2f * std::min(h.x, std::min(h.y, h.z))));
        rec.shape = std::move(box);
        rec.volume = 8.0f * h.x * h.y * h.z;
        rec.unitInertia = Vec3{h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y} / 3.0f;
        return true;
      }
      case Collider::Kind::Sphere: {
        float r = std::max(static_cast<SphereCollider&>(c).radius() * maxComp(scale), kMin);
        rec.shape = std::make_unique<btSphereShape>(r);
        rec.volume = 4.0f / 3.0f * kPi * r * r * r;
        rec.unitInertia = Vec3::one() * (0.4f * r * r);
        return true;
      }
      case Collider::Kind::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        int axis = cap.direction();
        float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        float r = std::max(cap.radius() * radial, kMin);
        float total = std::max(cap.height() * scale[axis], 2.0f * r);
        float cyl = total - 2.0f * r;
        if (axis == 0)
          rec.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 2)
          rec.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else
          rec.shape = std::make_unique<btCapsuleShape>(r, cyl);
        rec.volume = kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
        float along = 0.5f * r * r, across = (3.0f * r * r + total * total) / 12.0f;
        rec.unitInertia = Vec3::one() * across;
        rec.unitInertia[axis] = along;
        return true;
      }
      case Collider::Kind::Mesh: {
        auto& mc = static_cast<MeshCollider&>(c);
        const auto mesh = mc.mesh();
        if (!mesh || mesh->indices.empty()) {
          Log::warning("mesh collider on '" + pathOf(c) + "' has no triangles; it collides with nothing");
          return false;
        }
        Vec3 signedScale = c.transform().lossyScale();
        if (scale.x < kMin || scale.y < kMin || scale.z < kMin) {
          Log::warning("mesh collider on '" + pathOf(c) + "' has a zero scale; it collides with nothing");
          return false;
        }
        bool onMovingBody = rec.body && !rec.body->comp->isKinematic() && !c.isTrigger();
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const Vec3& v : mesh->vertices) {
          Vec3 s = v.scaled(signedScale);
          for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], s[i]);
            hi[i] = std::max(hi[i], s[i]);
          }
        }
        Vec3 h = (hi - lo) * 0.5f;
        h = {std::max(h.x, kMin), std::max(h.y, kMin), std::max(h.z, kMin)};
        rec.volume = 8.0f * h.x * h.y * h.z;
        rec.unitInertia = Vec3{h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y} / 3.0f;
        if (onMovingBody) {
          Log::warning("mesh collider on '" + pathOf(c) +
                       "' rides a moving body; it collides as its convex hull");
          auto hull = std::make_unique<btConvexHullShape>();
          for (const Vec3& v : mesh->vertices) hull->addPoint(toBt(v.scaled(signedScale)), false);
          hull->recalcLocalAabb();
          hull->setMargin(kHullMargin);
          rec.shape = std::move(hull);
          return true;
        }
        auto cache = meshCache(*mesh);
        rec.meshKeep = cache;
        rec.shape = std::make_unique<btScaledBvhTriangleMeshShape>(cache->shape.get(), toBt(signedScale));
        return true;
      }
    }
    return false;
  }

  // ---- placing ----

  void shapePose(const Collider& c, Vec3& pos, Quat& rot) const {
    const Transform& t = c.transform();
    pos = t.transformPoint(c.center());
    rot = t.rotation();
  }

  void placeObject(ColliderRec& rec) {
    Vec3 p;
    Quat q;
    shapePose(*rec.comp, p, q);
    btTransform tr = makeTransform(p, q);
    rec.object->setWorldTransform(tr);
    rec.object->setInterpolationWorldTransform(tr);
    rec.lastPos = p;
    rec.lastRot = q;
  }

  void createObject(ColliderRec& rec) {
    rec.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *rec.object;
    o.setCollisionShape(rec.shape.get());
    rec.tag.kind = rec.comp->isTrigger() ? Kind::Trigger : Kind::Static;
    rec.tag.collider = &rec;
    rec.tag.body = rec.body;
    o.setUserPointer(&rec.tag);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (rec.comp->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= rec.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    o.setFriction(rec.comp->material().dynamicFriction);
    o.setRestitution(rec.comp->material().bounciness);
    placeObject(rec);
    world.addCollisionObject(&o);
    // Static things are left out of the per-step bounds update; they are updated when moved.
    o.forceActivationState(rec.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  }

  // Where the collider's shape sits relative to its body's object. Composed from the local
  // transforms in between, so it stays exact however far from the origin the body drives.
  void relativePose(ColliderRec& rec, const BodyRec& b, Vec3& relPos, Quat& relRot) const {
    const Transform* bodyT = &b.comp->transform();
    const Transform* t = &rec.comp->transform();
    Vec3 p = rec.comp->center();
    Quat q;
    for (; t && t != bodyT; t = t->parent()) {
      p = t->localPosition() + t->localRotation() * t->localScale().scaled(p);
      q = t->localRotation() * q;
    }
    if (!t) {  // not below the body after all: go through world space
      Quat wq;
      shapePose(*rec.comp, p, wq);
      Quat inv = bodyT->rotation().inverse();
      relPos = inv * (p - bodyT->position());
      relRot = (inv * wq).normalized();
      return;
    }
    relPos = p.scaled(bodyT->lossyScale());
    relRot = q.normalized();
  }

  void applyGravity(BodyRec& b) {
    btRigidBody& rb = *b.body;
    if (b.comp->useGravity()) {
      rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(toBt(owner.gravity_));
    } else {
      rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rb.setGravity(btVector3(0, 0, 0));
    }
  }

  void applyConstraints(BodyRec& b) {
    unsigned c = b.comp->constraints();
    namespace RC = RigidbodyConstraints;
    b.body->setLinearFactor(btVector3((c & RC::FreezePositionX) ? 0 : 1, (c & RC::FreezePositionY) ? 0 : 1,
                                      (c & RC::FreezePositionZ) ? 0 : 1));
    b.body->setAngularFactor(btVector3((c & RC::FreezeRotationX) ? 0 : 1, (c & RC::FreezeRotationY) ? 0 : 1,
                                       (c & RC::FreezeRotationZ) ? 0 : 1));
  }

  btTransform bodyTransform(const BodyRec& b, const Vec3& objPos, const Quat& objRot) const {
    return makeTransform(objPos + objRot * b.comOffset, objRot);
  }

  void rebuildBody(BodyRec& b) {
    RigidBody& comp = *b.comp;
    btRigidBody& rb = *b.body;
    bool wasBuilt = b.inWorld || b.compound->getNumChildShapes() > 0;
    Vec3 oldCom = toTx(rb.getCenterOfMassPosition());
    if (b.inWorld || b.compound->getNumChildShapes() > 0) {
      if (b.inWorld) world.removeRigidBody(&rb);
      b.inWorld = false;
      while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    }
    for (auto* s : b.solids) s->childIndex = -1;
    b.solids.clear();
    for (auto& c : colliders)
      if (c->body == &b && !c->comp->isTrigger() && c->shape && !c->dirty) b.solids.push_back(c.get());

    // Mass spread by volume; centre and moments follow from it.
    float totalVolume = 0;
    for (auto* s : b.solids) {
      relativePose(*s, b, s->relPos, s->relRot);
      totalVolume += s->volume;
    }
    float mass = comp.mass();
    auto shareOf = [&](const ColliderRec* s) {
      return totalVolume > 0 ? mass * s->volume / totalVolume : mass / static_cast<float>(b.solids.size());
    };
    const Transform& t = comp.transform();
    Vec3 com;
    if (comp.customCenterOfMass_) {
      com = comp.centerOfMass_.scaled(t.lossyScale());
    } else if (!b.solids.empty()) {
      for (auto* s : b.solids) com += s->relPos * shareOf(s);
      com = com / mass;
    }
    b.comOffset = com;

    float inertia[3][3] = {};
    for (auto* s : b.solids) {
      float m = shareOf(s);
      // Rotate the shape's principal moments into the body frame, then move them to the centre.
      Vec3 axes[3] = {s->relRot * Vec3::right(), s->relRot * Vec3::up(), s->relRot * Vec3::forward()};
      Vec3 moments = s->unitInertia * m;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          float v = 0;
          for (int k = 0; k < 3; ++k) v += axes[k][i] * moments[k] * axes[k][j];
          inertia[i][j] += v;
        }
      Vec3 d = s->relPos - com;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inertia[i][j] += m * ((i == j ? d.sqrLength() : 0.0f) - d[i] * d[j]);
    }
    Vec3 diag{inertia[0][0], inertia[1][1], inertia[2][2]};
    if (b.solids.empty()) diag = Vec3::one() * (0.1f * mass);
    float floor = 1e-4f * mass;
    diag = {std::max(diag.x, floor), std::max(diag.y, floor), std::max(diag.z, floor)};
    b.inertia = diag;

    for (size_t i = 0; i < b.solids.size(); ++i) {
      ColliderRec* s = b.solids[i];
      b.compound->addChildShape(makeTransform(s->relPos - com, s->relRot), s->shape.get());
      s->childIndex = static_cast<int>(i);
    }
    if (b.solids.empty()) b.compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());

    int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
               btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionShape(b.compound.get());
    if (comp.isKinematic()) {
      rb.setMassProps(0, btVector3(0, 0, 0));
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
      rb.setMassProps(mass, toBt(diag));
    }
    rb.setCollisionFlags(flags);
    rb.updateInertiaTensor();
    rb.setDamping(0, 0);
    rb.setSleepingThresholds(0, 0);

    Vec3 pos = t.position();
    Quat rot = t.rotation();
    btTransform tr = bodyTransform(b, pos, rot);
    if (wasBuilt && !comp.isKinematic()) {
      // Keep the velocity of the material points when the centre of mass moves.
      Vec3 w = toTx(rb.getAngularVelocity());
      Vec3 shift = toTx(tr.getOrigin()) - oldCom;
      rb.setLinearVelocity(rb.getLinearVelocity() + toBt(w.cross(shift)));
    }
    rb.setWorldTransform(tr);
    rb.setInterpolationWorldTransform(tr);
    rb.setCenterOfMassTransform(tr);
    b.lastPos = pos;
    b.lastRot = rot;

    // Fast cars must not pass through thin walls between two steps.
    if (!comp.isKinematic() && !b.solids.empty()) {
      btVector3 lo, hi;
      b.compound->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 half = (hi - lo) * 0.5f;
      float smallest = std::max(0.01f, std::min(half.x(), std::min(half.y(), half.z())));
      rb.setCcdMotionThreshold(smallest * 0.5f);
      rb.setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
      rb.setCcdMotionThreshold(0);
    }

    world.addRigidBody(&rb);
    applyGravity(b);
    applyConstraints(b);
    rb.forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
    b.dirty = false;
  }

  // ---- keeping Bullet in step with the scene ----

  void syncTopology() {
    if (topologyDirty) {
      topologyDirty = false;
      for (auto& c : colliders) {
        c->parent = c->comp->transform().parent();
        BodyRec* want = findBody(*c->comp);
        if (want != c->body) {
          detach(*c);
          c->body = want;
          c->dirty = true;
          anyDirty = true;
        }
      }
      for (auto& b : bodies) b->wheels.clear();
      for (WheelCollider* w : wheels) {
        BodyRec* b = findBody(*w);
        if (b) {
          b->wheels.push_back(w);
        } else if (!w->warnedNoBody_) {
          w->warnedNoBody_ = true;
          Log::warning("wheel collider on '" + pathOf(*w) +
                       "' has no rigid body in its parents; it does nothing");
        }
      }
    }
    if (!anyDirty) return;
    anyDirty = false;
    for (auto& c : colliders) {
      if (!c->dirty) continue;
      detach(*c);
      c->dirty = false;
      if (!buildShape(*c)) continue;
      if (c->body && !c->comp->isTrigger())
        c->body->dirty = true;
      else
        createObject(*c);
    }
    for (auto& b : bodies)
      if (b->dirty) rebuildBody(*b);
  }

  void moveBodyTo(BodyRec& b, const Vec3& pos, const Quat& rot, bool teleport) {
    btTransform tr = bodyTransform(b, pos, rot);
    b.body->setWorldTransform(tr);
    if (teleport) {
      b.body->setInterpolationWorldTransform(tr);
      b.body->setCenterOfMassTransform(tr);
    }
    b.lastPos = pos;
    b.lastRot = rot;
    if (b.inWorld) world.updateSingleAabb(b.body.get());
  }

  // Transforms moved by hand since the last step reach Bullet here.
  void syncPoses() {
    // A collider moved under another parent may belong to another body now.
    for (auto& c : colliders)
      if (c->comp->transform().parent() != c->parent) topologyDirty = true;
    if (topologyDirty) syncTopology();
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (!b.inWorld) continue;
      const Transform& t = b.comp->transform();
      Vec3 pos = t.position();
      Quat rot = t.rotation();
      if (pos != b.lastPos || rot != b.lastRot) moveBodyTo(b, pos, rot, !b.comp->isKinematic());
      for (ColliderRec* s : b.solids) {
        Vec3 rp;
        Quat rq;
        relativePose(*s, b, rp, rq);
        if (s->comp->transform().lossyScale() != s->lastScale) {
          s->dirty = true;
          anyDirty = true;
        } else if (!nearlySame(rp, s->relPos) || !nearlySame(rq, s->relRot)) {
          b.dirty = true;
          anyDirty = true;
        }
      }
    }
    for (auto& cp : colliders) {
      ColliderRec& c = *cp;
      if (!c.object) continue;
      Vec3 p;
      Quat q;
      shapePose(*c.comp, p, q);
      if (c.comp->transform().lossyScale() != c.lastScale) {
        c.dirty = true;
        anyDirty = true;
      } else if (p != c.lastPos || q != c.lastRot) {
        placeObject(c);
        world.updateSingleAabb(c.object.get());
      }
    }
    syncTopology();
  }

  void writeBack() {
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (!b.inWorld || b.comp->isKinematic()) continue;
      btRigidBody& rb = *b.body;
      float maxW = b.comp->maxAngularVelocity();
      btVector3 w = rb.getAngularVelocity();
      if (w.length2() > maxW * maxW) rb.setAngularVelocity(w * (maxW / w.length()));
      const btTransform& tr = rb.getWorldTransform();
      Quat rot = toTx(tr.getRotation()).normalized();
      Vec3 pos = toTx(tr.getOrigin()) - rot * b.comOffset;
      Transform& t = b.comp->transform();
      t.setPosition(pos);
      t.setRotation(rot);
      b.lastPos = t.position();
      b.lastRot = t.rotation();
    }
    // Triggers riding on bodies follow them now, so queries after the step see them in place.
    for (auto& cp : colliders) {
      ColliderRec& c = *cp;
      if (c.object && c.body) placeObject(c);
    }
    world.updateAabbs();
  }

  // ---- callbacks ----

  Vec3 velocityAt(const ColliderRec& c, const Vec3& p) const {
    if (!c.body || !c.body->inWorld) return {};
    const BodyRec& b = *c.body;
    if (b.comp->isKinematic())
      return toTx(b.body->getVelocityInLocalPoint(toBt(p) - b.body->getCenterOfMassPosition()));
    return b.preVel + b.preAngVel.cross(p - b.preCom);
  }

  static std::vector<Component*> receivers(Collider& c) {
    std::vector<Component*> out = c.object().getComponents<Component>();
    if (RigidBody* rb = c.attachedRigidbody(); rb && &rb->object() != &c.object())
      for (Component* x : rb->object().getComponents<Component>()) out.push_back(x);
    return out;
  }

  static void deliverTrigger(Collider& self, Collider& other, bool enter) {
    for (Component* c : receivers(self)) {
      if (enter)
        c->onTriggerEnter(other);
      else
        c->onTriggerExit(other);
    }
  }

  void processContacts() {
    std::map<PairKey, PairState> nowTriggers;
    std::map<PairKey, Touch> nowTouches;
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int n = m->getNumContacts();
      if (n == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      for (int j = 0; j < n; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        ColliderRec* c0 = resolve(o0, pt.m_index0);
        ColliderRec* c1 = resolve(o1, pt.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        if (c0->body && c0->body == c1->body) continue;
        if (!Layers::collides(c0->comp->layer(), c1->comp->layer())) continue;
        bool lowFirst = c0->id < c1->id;
        PairKey key = lowFirst ? PairKey{c0->id, c1->id} : PairKey{c1->id, c0->id};
        ColliderRec* lo = lowFirst ? c0 : c1;
        ColliderRec* hi = lowFirst ? c1 : c0;
        float d = pt.getDistance();
        if (c0->comp->isTrigger() || c1->comp->isTrigger()) {
          if (d <= 0.0f) nowTriggers.try_emplace(key, PairState{lo->comp, hi->comp});
        } else if (d <= kTouchDistance) {
          Touch& t = nowTouches[key];
          if (!t.ra) {
            t = Touch{lo->comp, hi->comp, lo, hi, {}};
          }
          Vec3 point = (toTx(pt.getPositionWorldOnA()) + toTx(pt.getPositionWorldOnB())) * 0.5f;
          Vec3 normal = toTx(pt.m_normalWorldOnB);  // from body 1 towards body 0
          t.contacts.push_back({point, lowFirst ? normal : -normal});
        }
      }
    }

    std::vector<PairState> exits = std::move(pendingExits);
    pendingExits.clear();
    std::vector<PairState> enters;
    for (auto& [key, p] : triggerPairs)
      if (!nowTriggers.count(key)) exits.push_back(p);
    for (auto& [key, p] : nowTriggers)
      if (!triggerPairs.count(key)) enters.push_back(p);
    triggerPairs = std::move(nowTriggers);

    struct Hit {
      Ref<Collider> receiver;
      Collision collision;
    };
    std::vector<Hit> hits;
    std::map<PairKey, PairState> nowCollisions;
    for (auto& [key, t] : nowTouches) {
      nowCollisions.emplace(key, PairState{t.a, t.b});
      if (collisionPairs.count(key)) continue;
      const Vec3 p = t.contacts.front().point;
      Vec3 rel = velocityAt(*t.rb, p) - velocityAt(*t.ra, p);
      Collision forA;
      forA.collider = t.b.get();
      forA.rigidbody = t.b->attachedRigidbody();
      forA.relativeVelocity = rel;
      forA.contacts = t.contacts;
      Collision forB;
      forB.collider = t.a.get();
      forB.rigidbody = t.a->attachedRigidbody();
      forB.relativeVelocity = -rel;
      forB.contacts = t.contacts;
      for (auto& c : forB.contacts) c.normal = -c.normal;
      hits.push_back({t.a, std::move(forA)});
      hits.push_back({t.b, std::move(forB)});
    }
    collisionPairs = std::move(nowCollisions);

    // Callbacks may switch colliders off or add new ones; everything above is settled first.
    for (auto& p : exits) {
      if (!p.a || !p.b) continue;
      deliverTrigger(*p.a, *p.b, false);
      if (p.a && p.b) deliverTrigger(*p.b, *p.a, false);
    }
    for (auto& p : enters) {
      if (!p.a || !p.b) continue;
      deliverTrigger(*p.a, *p.b, true);
      if (p.a && p.b) deliverTrigger(*p.b, *p.a, true);
    }
    for (auto& h : hits) {
      if (!h.receiver || !h.collision.collider) continue;
      for (Component* c : receivers(*h.receiver)) c->onCollisionEnter(h.collision);
    }
  }
};

// ---- ray and overlap callbacks ----

namespace {

bool objectVisible(const ObjTag* t, LayerMask mask, bool triggers, const BodyRec* ignore) {
  if (!t) return false;
  if (ignore && t->body == ignore) return false;
  if (t->kind == Kind::Trigger && !triggers) return false;
  if (t->kind == Kind::Body && t->body->solids.empty()) return false;
  return (layersOf(*t) & mask) != 0;
}

bool colliderVisible(const ColliderRec* c, LayerMask mask, bool triggers) {
  return c && (Layers::maskOf(c->comp->layer()) & mask) && (triggers || !c->comp->isTrigger());
}

struct RayQuery : btCollisionWorld::RayResultCallback {
  struct Found {
    ColliderRec* rec;
    float fraction;
    btVector3 normal;
  };
  LayerMask mask;
  bool triggers;
  const BodyRec* ignore;
  bool all;
  Found best{nullptr, 2.0f, {}};
  std::vector<Found> found;
  float minFraction;  // a hit at the very origin means the ray starts inside: that collider is not seen

  RayQuery(LayerMask m, bool t, const BodyRec* i, bool a, float length)
      : mask(m), triggers(t), ignore(i), all(a), minFraction(1e-6f / length) {
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return objectVisible(tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), mask, triggers,
                         ignore);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ObjTag* t = tagOf(r.m_collisionObject);
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = t->kind == Kind::Body ? childOf(*t->body, index) : t->collider;
    if (!colliderVisible(c, mask, triggers) || r.m_hitFraction < minFraction) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      found.push_back({c, r.m_hitFraction, n});
      return m_closestHitFraction;
    }
    if (r.m_hitFraction < best.fraction) {
      best = {c, r.m_hitFraction, n};
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
    }
    return m_closestHitFraction;
  }
};

struct OverlapQuery : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe;
  LayerMask mask;
  bool triggers;
  std::vector<ColliderRec*> found;

  OverlapQuery(const btCollisionObject* p, LayerMask m, bool t) : probe(p), mask(m), triggers(t) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return objectVisible(tagOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), mask, triggers,
                         nullptr);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;
    bool probeFirst = w0->getCollisionObject() == probe;
    ColliderRec* c =
        probeFirst ? resolve(w1->getCollisionObject(), i1) : resolve(w0->getCollisionObject(), i0);
    if (colliderVisible(c, mask, triggers) && std::find(found.begin(), found.end(), c) == found.end())
      found.push_back(c);
    return 0;
  }
};

RaycastHit makeHit(const RayQuery::Found& f, const Vec3& from, const Vec3& dir, float length) {
  RaycastHit h;
  h.distance = f.fraction * length;
  h.point = from + dir * h.distance;
  Vec3 n = toTx(f.normal).normalized();
  if (n.dot(dir) > 0) n = -n;
  h.normal = n;
  h.collider = f.rec->comp;
  h.rigidbody = f.rec->comp->attachedRigidbody();
  return h;
}

}  // namespace

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(&scene), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  for (auto& c : impl_->colliders) {
    c->comp->world_ = nullptr;
    c->comp->rec_ = nullptr;
  }
  for (auto& b : impl_->bodies) {
    b->comp->world_ = nullptr;
    b->comp->rec_ = nullptr;
  }
  for (WheelCollider* w : impl_->wheels) w->world_ = nullptr;
}

PhysicsWorld* PhysicsWorld::active() {
  Scene* s = engine().activeScene();
  return s ? &s->extension<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::setGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world.setGravity(toBt(g));
  for (auto& b : impl_->bodies)
    if (b->comp->useGravity()) b->body->setGravity(toBt(g));
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
size_t PhysicsWorld::wheelCount() const { return impl_->wheels.size(); }

void PhysicsWorld::sync() { impl_->syncTopology(); }

void PhysicsWorld::step(float dt) {
  Impl& w = *impl_;
  w.syncPoses();
  for (auto& bp : w.bodies) {
    BodyRec& b = *bp;
    if (!b.inWorld || b.comp->isKinematic()) continue;
    btRigidBody& rb = *b.body;
    rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + b.comp->drag() * dt)));
    rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + b.comp->angularDrag() * dt)));
    b.preVel = toTx(rb.getLinearVelocity());
    b.preAngVel = toTx(rb.getAngularVelocity());
    b.preCom = toTx(rb.getCenterOfMassPosition());
  }
  for (auto& bp : w.bodies) {
    BodyRec& b = *bp;
    if (b.inWorld && !b.comp->isKinematic() && !b.wheels.empty())
      WheelCollider::simulate(*this, *b.comp, b.wheels, dt);
  }
  w.world.stepSimulation(dt, 0, dt);
  w.writeBack();
  w.processContacts();
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) {
  return raycastIgnoring(nullptr, origin, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::raycastIgnoring(const RigidBody* ignore, const Vec3& origin,
                                                        const Vec3& direction, float maxDistance,
                                                        LayerMask mask, QueryTriggers triggers) {
  Impl& w = *impl_;
  w.syncTopology();
  float len = direction.length();
  if (len < 1e-9f || !(maxDistance > 0)) return std::nullopt;
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxRayLength);
  Vec3 to = origin + dir * dist;
  const BodyRec* ignoreRec = ignore && ignore->world_ == this ? ignore->rec_ : nullptr;
  RayQuery q(mask, triggers == QueryTriggers::Collide, ignoreRec, false, dist);
  w.world.rayTest(toBt(origin), toBt(to), q);
  if (!q.best.rec) return std::nullopt;
  return makeHit(q.best, origin, dir, dist);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
  Impl& w = *impl_;
  w.syncTopology();
  std::vector<RaycastHit> out;
  float len = direction.length();
  if (len < 1e-9f || !(maxDistance > 0)) return out;
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxRayLength);
  RayQuery q(mask, triggers == QueryTriggers::Collide, nullptr, true, dist);
  w.world.rayTest(toBt(origin), toBt(origin + dir * dist), q);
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

std::optional<RaycastHit> PhysicsWorld::linecast(const Vec3& a, const Vec3& b, LayerMask mask,
                                                 QueryTriggers triggers) {
  Vec3 d = b - a;
  return raycast(a, d, d.length(), mask, triggers);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
  Impl& w = *impl_;
  w.syncTopology();
  std::vector<Collider*> out;
  if (!(radius > 0)) return out;
  btSphereShape shape(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(makeTransform(center, Quat{}));
  OverlapQuery q(&probe, mask, triggers == QueryTriggers::Collide);
  w.world.contactTest(&probe, q);
  std::sort(q.found.begin(), q.found.end(),
            [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
  for (ColliderRec* c : q.found) out.push_back(c->comp);
  return out;
}

// ---- membership ----

void PhysicsWorld::addCollider(Collider& c) {
  if (c.rec_) return;
  Impl& w = *impl_;
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->id = w.nextId++;
  rec->tag.collider = rec.get();
  c.rec_ = rec.get();
  c.world_ = this;
  w.colliders.push_back(std::move(rec));
  w.topologyDirty = true;
  w.anyDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
  Impl& w = *impl_;
  ColliderRec* rec = c.rec_;
  if (!rec || c.world_ != this) return;
  w.closePairs(rec->id);
  w.detach(*rec);
  c.rec_ = nullptr;
  c.world_ = nullptr;
  w.colliders.erase(
      std::find_if(w.colliders.begin(), w.colliders.end(), [&](auto& p) { return p.get() == rec; }));
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (!c.rec_) return;
  c.rec_->dirty = true;
  impl_->anyDirty = true;
}

void PhysicsWorld::addBody(RigidBody& b) {
  if (b.rec_) return;
  Impl& w = *impl_;
  auto rec = std::make_unique<BodyRec>();
  rec->comp = &b;
  rec->id = w.nextId++;
  rec->tag.kind = Kind::Body;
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
  w.bodies.push_back(std::move(rec));
  w.topologyDirty = true;
  w.anyDirty = true;
}

void PhysicsWorld::removeBody(RigidBody& b) {
  Impl& w = *impl_;
  BodyRec* rec = b.rec_;
  if (!rec || b.world_ != this) return;
  w.dismantle(*rec);
  for (auto& c : w.colliders)
    if (c->body == rec) {
      w.detach(*c);
      c->body = nullptr;
      c->dirty = true;
    }
  // A body that comes back starts at rest, as when it was first created.
  b.velocity_ = {};
  b.angularVelocity_ = {};
  b.rec_ = nullptr;
  b.world_ = nullptr;
  w.bodies.erase(std::find_if(w.bodies.begin(), w.bodies.end(), [&](auto& p) { return p.get() == rec; }));
  w.topologyDirty = true;
  w.anyDirty = true;
}

void PhysicsWorld::bodyChanged(RigidBody& b) {
  if (!b.rec_) return;
  Impl& w = *impl_;
  b.rec_->dirty = true;
  // A mesh on the body changes form with the body's kind (triangles or hull).
  for (auto& c : w.colliders)
    if (c->body == b.rec_ && c->comp->kind() == Collider::Kind::Mesh) c->dirty = true;
  w.anyDirty = true;
}

void PhysicsWorld::bodyMoved(RigidBody& b) {
  BodyRec* rec = b.rec_;
  if (!rec || b.world_ != this) return;
  const Transform& t = b.transform();
  impl_->moveBodyTo(*rec, t.position(), t.rotation(), !b.isKinematic());
}

void PhysicsWorld::bodySettingsChanged(RigidBody& b) {
  BodyRec* rec = b.rec_;
  if (!rec || b.world_ != this) return;
  impl_->applyGravity(*rec);
  impl_->applyConstraints(*rec);
}

void PhysicsWorld::addWheel(WheelCollider& wheel) {
  if (wheel.world_) return;
  Impl& w = *impl_;
  wheel.world_ = this;
  wheel.id_ = w.nextId++;
  w.wheels.push_back(&wheel);
  w.topologyDirty = true;
}

void PhysicsWorld::removeWheel(WheelCollider& wheel) {
  Impl& w = *impl_;
  if (wheel.world_ != this) return;
  wheel.world_ = nullptr;
  w.wheels.erase(std::remove(w.wheels.begin(), w.wheels.end(), &wheel), w.wheels.end());
  for (auto& b : w.bodies)
    b->wheels.erase(std::remove(b->wheels.begin(), b->wheels.end(), &wheel), b->wheels.end());
}

void PhysicsWorld::clear() {
  Impl& w = *impl_;
  std::vector<RigidBody*> bodies;
  std::vector<Collider*> colliders;
  std::vector<WheelCollider*> wheels = w.wheels;
  for (auto& b : w.bodies) bodies.push_back(b->comp);
  for (auto& c : w.colliders) colliders.push_back(c->comp);
  std::vector<std::pair<Vec3, Vec3>> motion;
  for (RigidBody* b : bodies) motion.emplace_back(b->velocity(), b->angularVelocity());
  for (Collider* c : colliders) removeCollider(*c);
  for (RigidBody* b : bodies) removeBody(*b);
  for (WheelCollider* wh : wheels) removeWheel(*wh);
  w.triggerPairs.clear();
  w.collisionPairs.clear();
  w.pendingExits.clear();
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
