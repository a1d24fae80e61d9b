/*
 * Decides which object pairs Bullet examines, gives contacts their surface values and turns a
 * step's contacts into callbacks. pairAllowed answers both for the broadphase and, on later steps,
 * for the dispatcher. The dispatcher's near callback also skips grid meshes with no triangle near
 * the other object. After the step, ContactTracker::deliver reads the remaining manifolds and
 * compares them with the pairs it kept from the previous call, so it has to run once per step.
 * closePairs may come between steps, and the exits it queues go out with the next deliver.
 */
#include "engine/physics/ContactsAndTriggers.h"

#include "engine/physics/TriangleGrid.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/RigidBody.h"

namespace tx::physics_detail {

namespace {

using Kind = ObjTag::Kind;

// Contacts closer than this count as touching for collision callbacks (resting contacts hover
// around zero; Bullet keeps points up to 2 cm apart).
constexpr float kTouchDistance = 0.01f;

// True when some layer of a collides with some layer of b in the matrix.
bool masksCollide(LayerMask a, LayerMask b) {
  // Each round drops the lowest set bit: 0b101 visits layer 0, then layer 2. The loop condition
  // also keeps zero from __builtin_ctz, whose result is undefined there.
  for (LayerMask rest = a; rest; rest &= rest - 1) {
    int layer = __builtin_ctz(rest);
    if (Layers::collisionMask(layer) & b) return true;
  }
  return false;
}

bool isDynamic(const ObjTag& t) { return t.kind == Kind::Body && !t.body->comp->isKinematic(); }

// Surface values of a new contact: the average of both colliders' materials.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                      const btCollisionObjectWrapper* w1, int, int i1) {
  // Stands in for a side whose collider can't be resolved, so the averages below have two inputs.
  // Frictions of 0.6 and 0.2 give 0.4.
  static const PhysicMaterial fallback;
  ColliderRec* c0 = resolve(w0->getCollisionObject(), i0);
  ColliderRec* c1 = resolve(w1->getCollisionObject(), i1);
  const PhysicMaterial& m0 = c0 ? c0->comp->material() : fallback;
  const PhysicMaterial& m1 = c1 ? c1->comp->material() : fallback;
  cp.m_combinedFriction = 0.5f * (m0.dynamicFriction + m1.dynamicFriction);
  cp.m_combinedRestitution = 0.5f * (m0.bounciness + m1.bounciness);
  return true;
}

// Velocity of the collider's material at p, as it was before the step.
Vec3 velocityAt(const ColliderRec& c, const Vec3& p) {
  // Colliders without a body, or whose body is out of the world, count as standing still.
  if (!c.body || !c.body->inWorld) return {};
  const BodyRec& b = *c.body;
  if (b.comp->isKinematic())
    return toTx(b.body->getVelocityInLocalPoint(toBt(p) - b.body->getCenterOfMassPosition()));
  // By the time callbacks are prepared, the solver has already changed the body's current
  // velocity, so the saved one is used. Spin adds its share: 2 rad/s at 3 m from the axis adds 6
  // m/s.
  return b.preVel + b.preAngVel.cross(p - b.preCom);
}

// Everyone who hears about the collider: the components of its object and of its body's object.
std::vector<Component*> receivers(Collider& c) {
  // The list is built before any callback runs. The body's object is added only if it differs from
  // the collider's own, otherwise its components would be called twice.
  std::vector<Component*> out = c.object().getComponents<Component>();
  if (RigidBody* rb = c.attachedRigidbody(); rb && &rb->object() != &c.object())
    for (Component* x : rb->object().getComponents<Component>()) out.push_back(x);
  return out;
}

void deliverTrigger(Collider& self, Collider& other, bool enter) {
  for (Component* c : receivers(self)) {
    if (enter)
      c->onTriggerEnter(other);
    else
      c->onTriggerExit(other);
  }
}

}  // namespace

bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
  ObjTag* ta = tagOf(a);
  ObjTag* tb = tagOf(b);
  if (!ta || !tb) return false;
  // Two objects without bodies are refused even if one is a trigger, so a static trigger never
  // reports static geometry.
  if (!ta->body && !tb->body) return false;
  if (ta->body && ta->body == tb->body) return false;
  // A body object with no solid colliders has nothing to hit with; its triggers are objects of
  // their own kind and pass this test.
  if (ta->kind == Kind::Body && ta->body->solids.empty()) return false;
  if (tb->kind == Kind::Body && tb->body->solids.empty()) return false;
  bool trigger = ta->kind == Kind::Trigger || tb->kind == Kind::Trigger;
  // Kinematic bodies count as unmoved here: kinematic against static, or against kinematic, passes
  // only when a trigger is involved.
  if (!trigger && !isDynamic(*ta) && !isDynamic(*tb)) return false;
  // One object can carry several layers, and a single matching pair of layers lets it through.
  // deliver therefore checks the layers of the two actual colliders again.
  return masksCollide(ta->layers, tb->layers);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  return pairAllowed(static_cast<btCollisionObject*>(p0->m_clientObject),
                     static_cast<btCollisionObject*>(p1->m_clientObject));
}

namespace {

// Beyond the broadphase box (which already reaches the contact-breaking distance out): margins of
// the shapes and triangles.
constexpr btScalar kNearSlack = 0.1f;

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // The cast holds because only FilteredDispatcher's constructor installs this callback.
  if (!static_cast<FilteredDispatcher&>(d).clearOfMesh(a, b)) {
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    return;
  }
  // Without an algorithm the pair has never been tested, so it has no contact points to clear.
  if (!pair.m_algorithm) return;
  btManifoldArray manifolds;
  pair.m_algorithm->getAllContactManifolds(manifolds);
  // Points left from an earlier step would still reach the solver and deliver as contacts. The
  // algorithm itself is kept, so the pair resumes normally once a triangle is near.
  for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

}  // namespace

// The grid is held by reference and must outlive the dispatcher.
FilteredDispatcher::FilteredDispatcher(btCollisionConfiguration* config, const TriangleGrid& g)
    : btCollisionDispatcher(config), grid(g) {
  setNearCallback(nearCallback);
}

bool FilteredDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  return btCollisionDispatcher::needsCollision(a, b) && pairAllowed(a, b);
}

bool FilteredDispatcher::clearOfMesh(const btCollisionObject* a, const btCollisionObject* b) const {
  const btCollisionObject* mesh = TriangleGrid::inGrid(*a) ? a : TriangleGrid::inGrid(*b) ? b : nullptr;
  if (!mesh) return false;
  const btCollisionObject* other = mesh == a ? b : a;
  const btBroadphaseProxy* box = other->getBroadphaseHandle();
  // Without a broadphase box nothing can be ruled out, so the pair gets the full test.
  if (!box) return false;
  const btVector3 slack(kNearSlack, kNearSlack, kNearSlack);
  return !grid.anyTriangleNear(*tagOf(mesh), box->m_aabbMin - slack, box->m_aabbMax + slack);
}

// The hook is one global pointer shared by all worlds. Bullet calls it only for pairs in which an
// object has the CF_CUSTOM_MATERIAL_CALLBACK flag.
void installMaterialCallback() { gContactAddedCallback = combineMaterials; }

void ContactTracker::closePairs(uint64_t id) {
  for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
    if (it->first.first == id || it->first.second == id) {
      // Only triggers have an exit callback, so only their pairs are queued. Removing them from
      // triggerPairs_ as well keeps deliver from finding the same exit a second time.
      pendingExits_.push_back(it->second);
      it = triggerPairs_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = collisionPairs_.begin(); it != collisionPairs_.end();)
    it = (it->first.first == id || it->first.second == id) ? collisionPairs_.erase(it) : std::next(it);
}

void ContactTracker::clear() {
  triggerPairs_.clear();
  collisionPairs_.clear();
  // Queued exits are dropped too, so nobody hears an exit for pairs ended this way.
  pendingExits_.clear();
}

void ContactTracker::deliver(btCollisionDispatcher& dispatcher) {
  struct Touch {
    Ref<Collider> a;  // lower id
    Ref<Collider> b;
    ColliderRec* ra = nullptr;
    ColliderRec* rb = nullptr;
    std::vector<ContactPoint> contacts;  // normals towards a
  };
  // Ordered maps make the callback order follow collider ids, not the order of Bullet's manifolds.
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
      // The contact's index picks the collider within an object that holds several.
      ColliderRec* c0 = resolve(o0, pt.m_index0);
      ColliderRec* c1 = resolve(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (c0->body && c0->body == c1->body) continue;
      if (!Layers::collides(c0->comp->layer(), c1->comp->layer())) continue;
      bool lowFirst = c0->id < c1->id;
      PairKey key = lowFirst ? PairKey{c0->id, c1->id} : PairKey{c1->id, c0->id};
      ColliderRec* lo = lowFirst ? c0 : c1;
      ColliderRec* hi = lowFirst ? c1 : c0;
      // Distance is negative in penetration. A gap of 0.005 counts as a touch between solids but
      // not for a trigger, which needs zero or less.
      float d = pt.getDistance();
      if (c0->comp->isTrigger() || c1->comp->isTrigger()) {
        if (d <= 0.0f) nowTriggers.try_emplace(key, PairState{lo->comp, hi->comp});
      } else if (d <= kTouchDistance) {
        // Several manifolds can feed the same collider pair, for instance from the pieces of a cut
        // mesh; their points gather in one entry.
        Touch& t = nowTouches[key];
        if (!t.ra) {
          t = Touch{lo->comp, hi->comp, lo, hi, {}};
        }
        Vec3 point = (toTx(pt.getPositionWorldOnA()) + toTx(pt.getPositionWorldOnB())) * 0.5f;
        Vec3 normal = toTx(pt.m_normalWorldOnB);  // from body 1 towards body 0
        // Stored normals point towards the lower id, so the normal is flipped when body 0 holds
        // the higher one.
        t.contacts.push_back({point, lowFirst ? normal : -normal});
      }
    }
  }

  // Taken before any callback runs, so exits queued by a callback wait for the next call. A pair
  // closed between steps that overlaps again gets its exit first and then a new enter.
  std::vector<PairState> exits = std::move(pendingExits_);
  pendingExits_.clear();
  std::vector<PairState> enters;
  for (auto& [key, p] : triggerPairs_)
    if (!nowTriggers.count(key)) exits.push_back(p);
  for (auto& [key, p] : nowTriggers)
    if (!triggerPairs_.count(key)) enters.push_back(p);
  triggerPairs_ = std::move(nowTriggers);

  struct Hit {
    Ref<Collider> receiver;
    Collision collision;
  };
  std::vector<Hit> hits;
  std::map<PairKey, PairState> nowCollisions;
  for (auto& [key, t] : nowTouches) {
    // Recorded before the check for known pairs, so a lasting touch stays remembered and isn't
    // announced again. One step without a touch forgets the pair, and the next touch is a new
    // enter.
    nowCollisions.emplace(key, PairState{t.a, t.b});
    if (collisionPairs_.count(key)) continue;
    const Vec3 p = t.contacts.front().point;
    // Velocity of b as seen from a: with a at rest and b moving at 3 m/s, a is told 3 and b is
    // told -3. This reads the collider records, so it is done before callbacks can change them.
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
  collisionPairs_ = std::move(nowCollisions);

  // Callbacks may switch colliders off or add new ones; everything above is settled first.
  for (auto& p : exits) {
    if (!p.a || !p.b) continue;
    deliverTrigger(*p.a, *p.b, false);
    // Checked again because the callbacks of the first half may have destroyed either collider.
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

}  // namespace tx::physics_detail
