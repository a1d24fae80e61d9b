/*
 * Carries colliders and rigid bodies between the scene and a Bullet world. syncPoses() takes scene
 * changes into Bullet: moves are applied directly, while changes of scale, parent or place within
 * a body set flags that sync() works off. sync() settles attachments first, then collider shapes,
 * then bodies, as each stage uses the one before. Solid colliders below a body become children of
 * its compound shape; triggers and colliders without a body get collision objects of their own.
 * writeBack() returns simulated poses to the transforms and remembers them, so the next
 * syncPoses() does not take them for outside moves.
 */
#include "engine/physics/BodySync.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/StaticTree.h"
#include "engine/physics/WheelCollider.h"

namespace tx::physics_detail {

namespace {

using Kind = ObjTag::Kind;

// The limit is on the squared length: 1e-10 means a distance of 1e-5.
bool nearlySame(const Vec3& a, const Vec3& b) { return (a - b).sqrLength() < 1e-10f; }
// A quaternion and its negative are the same rotation, hence the absolute value. Both must have
// unit length.
bool nearlySame(const Quat& a, const Quat& b) { return std::fabs(a.dot(b)) > 1.0f - 1e-7f; }

void shapePose(const Collider& c, Vec3& pos, Quat& rot) {
  const Transform& t = c.transform();
  pos = t.transformPoint(c.center());
  rot = t.rotation();
}

// Where the collider's shape sits relative to its body's object. Composed from the local
// transforms in between, so it stays exact however far from the origin the body drives.
void relativePose(const ColliderRec& rec, const BodyRec& b, Vec3& relPos, Quat& relRot) {
  const Transform* bodyT = &b.comp->transform();
  const Transform* t = &rec.comp->transform();
  Vec3 p = rec.comp->center();
  Quat q;
  // Each level applies its scale, then its rotation, then its position. A centre of (1, 0, 0)
  // under scale 2 and position (0, 1, 0) becomes (2, 1, 0). For a collider on the body's own
  // object the loop does not run at all.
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
  // The body's own scale still has to go in, but not its position or rotation: the result is
  // measured in the body's unscaled frame.
  relPos = p.scaled(bodyT->lossyScale());
  relRot = q.normalized();
}

// Bullet places a body by its centre of mass, the scene by its object's origin. writeBack() does
// the reverse.
btTransform bodyTransform(const BodyRec& b, const Vec3& objPos, const Quat& objRot) {
  return makeTransform(objPos + objRot * b.comOffset, objRot);
}

std::string pathOf(const Component& c) { return c.transform().path(); }

LayerMask unionOfSolids(const BodyRec& b) {
  LayerMask m = 0;
  for (const ColliderRec* s : b.solids) m |= s->layer;
  return m;
}

}  // namespace

BodySync::BodySync(PhysicsWorld& owner, btDiscreteDynamicsWorld& world, StaticTree& statics)
    : owner_(owner), world_(world), statics_(statics) {}

// Bullet holds plain pointers to these objects, so they leave the world before the records that
// own them are destroyed.
BodySync::~BodySync() {
  for (auto& b : bodies)
    if (b->inWorld) world_.removeRigidBody(b->body.get());
  for (auto& c : colliders)
    for (ObjectPart& p : c->objects) world_.removeCollisionObject(p.object.get());
}

// ---- attachments ----

BodyRec* BodySync::findBody(const Component& c) const {
  // Starts at the component's own object and goes up, so the nearest body wins. Bodies without a
  // record or in another physics world are passed over.
  for (const SceneObject* o = &c.object(); o;
       o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
    RigidBody* rb = o->getComponent<RigidBody>();
    if (rb && rb->rec_ && rb->world_ == &owner_) return rb->rec_;
  }
  return nullptr;
}

// Takes the body out of the world and empties its compound, so no child shape is still in use when
// a collider's shape is replaced. The body stays out until rebuildBody puts it back.
void BodySync::dismantle(BodyRec& b) {
  moversDirty_ = true;
  if (b.inWorld) {
    world_.removeRigidBody(b.body.get());
    b.inWorld = false;
  }
  while (b.compound->getNumChildShapes() > 0)
    b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
  for (auto* s : b.solids) s->childIndex = -1;
  b.solids.clear();
  b.dirty = true;
  anyDirty_ = true;
}

void BodySync::detach(ColliderRec& c) {
  moversDirty_ = true;
  // Both the tree and the world must let go of an object before the clear() below destroys it.
  for (ObjectPart& p : c.objects) {
    statics_.remove(p);
    world_.removeCollisionObject(p.object.get());
  }
  c.objects.clear();
  // A child index of 0 or more means the shape sits in the body's compound. The whole body is
  // taken apart then, not just this child.
  if (c.childIndex >= 0 && c.body) dismantle(*c.body);
  c.childIndex = -1;
}

void BodySync::syncAttachments() {
  topologyDirty_ = false;
  for (auto& c : colliders) {
    // Remembered so that syncPoses() can tell when the collider has been moved under another
    // parent.
    c->parent = c->comp->transform().parent();
    BodyRec* want = findBody(*c->comp);
    if (want != c->body) {
      // Must run while c->body is still the old body, because that is the one to be dismantled.
      detach(*c);
      c->body = want;
      c->dirty = true;
      anyDirty_ = true;
    }
  }
  for (auto& b : bodies) b->wheels.clear();
  for (WheelCollider* w : wheels) {
    BodyRec* b = findBody(*w);
    if (b) {
      b->wheels.push_back(w);
    } else if (!w->warnedNoBody_) {
      // Kept on the wheel, so repeated syncs do not repeat the warning.
      w->warnedNoBody_ = true;
      Log::warning("wheel collider on '" + pathOf(*w) +
                   "' has no rigid body in its parents; it does nothing");
    }
  }
}

void BodySync::sync() {
  if (topologyDirty_) syncAttachments();
  if (!anyDirty_) return;
  anyDirty_ = false;
  for (auto& c : colliders) {
    if (!c->dirty) continue;
    // Runs before buildShape, so that nothing in the world uses the old shape any more. A body
    // that held it is marked for rebuilding here, even if no new shape can be built.
    detach(*c);
    c->dirty = false;
    c->layer = Layers::maskOf(c->comp->layer());
    if (!buildShape(*c)) continue;
    // A solid on a body only marks that body; rebuildBody collects it later. The others get their
    // objects at once.
    if (c->body && !c->comp->isTrigger())
      c->body->dirty = true;
    else
      createObjects(*c);
  }
  // Runs after all colliders, since rebuildBody leaves out those still marked dirty, and so each
  // body is rebuilt once however many of its colliders changed.
  for (auto& b : bodies)
    if (b->dirty) rebuildBody(*b);
}

// ---- colliders with objects of their own (static, or triggers) ----

void BodySync::placeObjects(ColliderRec& rec) {
  Vec3 p;
  Quat q;
  shapePose(*rec.comp, p, q);
  btTransform tr = makeTransform(p, q);
  for (ObjectPart& part : rec.objects) {
    part.object->setWorldTransform(tr);
    part.object->setInterpolationWorldTransform(tr);
    statics_.update(part);
  }
  // Noted as the pose last applied, which syncPoses() compares with to find moves.
  rec.lastPos = p;
  rec.lastRot = q;
}

void BodySync::createObjects(ColliderRec& rec) {
  moversDirty_ = true;
  rec.tag.kind = rec.comp->isTrigger() ? Kind::Trigger : Kind::Static;
  // The objects point to the tag inside this record and the tag points back to the record, so the
  // record must keep its address while they exist.
  rec.tag.collider = &rec;
  rec.tag.body = rec.body;
  rec.tag.layers = rec.layer;
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (rec.comp->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // A trigger on a body moves along with it and is therefore kinematic; without a body the object
  // is static.
  flags |= rec.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  auto add = [&](btCollisionShape* shape) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setUserPointer(&rec.tag);
    o->setCollisionFlags(flags);
    o->setFriction(rec.comp->material().dynamicFriction);
    o->setRestitution(rec.comp->material().bounciness);
    ObjectPart part;
    part.object = std::move(o);
    rec.objects.push_back(std::move(part));
  };
  if (rec.shape) add(rec.shape.get());
  for (auto& piece : rec.pieces) add(piece.get());
  // Placed before being added, because Bullet works out an object's bounds from its transform when
  // it is added.
  placeObjects(rec);
  for (ObjectPart& part : rec.objects) {
    world_.addCollisionObject(part.object.get());
    if (!rec.body) statics_.insert(part);
    // Static things are left out of the per-step bounds update; they are updated when moved.
    part.object->forceActivationState(rec.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  }
}

// ---- bodies ----

// Mass spread over the solids by volume; the centre of mass and the principal moments follow
// from it (parallel axis rule, products of inertia dropped). Sets b.comOffset and b.inertia.
void BodySync::massProperties(BodyRec& b) {
  RigidBody& comp = *b.comp;
  float totalVolume = 0;
  for (auto* s : b.solids) totalVolume += s->volume;
  float mass = comp.mass();
  auto shareOf = [&](const ColliderRec* s) {
    // With mass 1200 and volumes 3 and 1 the shares are 900 and 300. If no solid has a volume, all
    // get the same share.
    return totalVolume > 0 ? mass * s->volume / totalVolume : mass / static_cast<float>(b.solids.size());
  };
  Vec3 com;
  if (comp.customCenterOfMass_) {
    // A centre set by hand is given in the object's local space, so only the scale is applied. It
    // replaces the computed centre, and the moments below are taken about it.
    com = comp.centerOfMass_.scaled(comp.transform().lossyScale());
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
        // This is R * diag(moments) * R^T written out, with the shape's axes as the columns of R.
        float v = 0;
        for (int k = 0; k < 3; ++k) v += axes[k][i] * moments[k] * axes[k][j];
        inertia[i][j] += v;
      }
    Vec3 d = s->relPos - com;
    // For a share of 300 at d = (0, 0, 2) this adds 300 * 4 = 1200 about x and y and nothing about
    // z, the axis the offset lies on.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) inertia[i][j] += m * ((i == j ? d.sqrLength() : 0.0f) - d[i] * d[j]);
  }
  Vec3 diag{inertia[0][0], inertia[1][1], inertia[2][2]};
  if (b.solids.empty()) diag = Vec3::one() * (0.1f * mass);
  // Bullet takes a moment of exactly zero as an axis that cannot turn, so each moment is kept at
  // 1e-4 of the mass or more.
  float floor = 1e-4f * mass;
  b.inertia = {std::max(diag.x, floor), std::max(diag.y, floor), std::max(diag.z, floor)};
}

void BodySync::applyGravity(BodyRec& b) {
  btRigidBody& rb = *b.body;
  if (b.comp->useGravity()) {
    // While this flag is clear, adding the body to the world gives it the world's gravity; with it
    // set, Bullet leaves the body's gravity alone.
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(toBt(owner_.gravity()));
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

void BodySync::applyConstraints(BodyRec& b) {
  unsigned c = b.comp->constraints();
  namespace RC = RigidbodyConstraints;
  // A factor of 0 cancels all motion along or about that world axis, and 1 leaves it free.
  b.body->setLinearFactor(btVector3((c & RC::FreezePositionX) ? 0 : 1, (c & RC::FreezePositionY) ? 0 : 1,
                                    (c & RC::FreezePositionZ) ? 0 : 1));
  b.body->setAngularFactor(btVector3((c & RC::FreezeRotationX) ? 0 : 1, (c & RC::FreezeRotationY) ? 0 : 1,
                                     (c & RC::FreezeRotationZ) ? 0 : 1));
}

void BodySync::rebuildBody(BodyRec& b) {
  moversDirty_ = true;
  RigidBody& comp = *b.comp;
  btRigidBody& rb = *b.body;
  bool wasBuilt = b.inWorld || b.compound->getNumChildShapes() > 0;
  // Read before anything is changed, to find out below how far the centre of mass has moved.
  Vec3 oldCom = toTx(rb.getCenterOfMassPosition());
  if (wasBuilt) {
    // The body leaves the world before its shape and mass change, since the world's bookkeeping
    // was made for the old ones.
    if (b.inWorld) world_.removeRigidBody(&rb);
    b.inWorld = false;
    while (b.compound->getNumChildShapes() > 0)
      b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
  }
  for (auto* s : b.solids) s->childIndex = -1;
  b.solids.clear();
  // A collider still marked dirty is left out: its shape has not been brought up to date yet.
  for (auto& c : colliders)
    if (c->body == &b && !c->comp->isTrigger() && c->shape && !c->dirty) b.solids.push_back(c.get());
  // massProperties and the compound below both use these relative poses, so they come first.
  for (auto* s : b.solids) relativePose(*s, b, s->relPos, s->relRot);
  massProperties(b);
  const Vec3 com = b.comOffset;
  b.tag.layers = unionOfSolids(b);

  for (size_t i = 0; i < b.solids.size(); ++i) {
    ColliderRec* s = b.solids[i];
    // The compound's origin is the centre of mass, so each child is shifted by it: a shape at z =
    // 2 with the centre at z = 0.5 goes to z = 1.5.
    b.compound->addChildShape(makeTransform(s->relPos - com, s->relRot), s->shape.get());
    s->childIndex = static_cast<int>(i);
  }
  // A body without solids still needs a shape to be in the world; the flag set below keeps it from
  // pushing anything.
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
    rb.setMassProps(comp.mass(), toBt(b.inertia));
  }
  // Written after setMassProps, which marks a body of mass 0 as static. These flags replace that
  // mark, so a kinematic body is kinematic only.
  rb.setCollisionFlags(flags);
  rb.updateInertiaTensor();
  rb.setDamping(0, 0);
  rb.setSleepingThresholds(0, 0);

  const Transform& t = comp.transform();
  Vec3 pos = t.position();
  Quat rot = t.rotation();
  btTransform tr = bodyTransform(b, pos, rot);
  if (wasBuilt && !comp.isKinematic()) {
    // Keep the velocity of the material points when the centre of mass moves.
    Vec3 w = toTx(rb.getAngularVelocity());
    // When the centre moves by s, its velocity changes by w x s. Turning at (0, 2, 0) with a shift
    // of (0, 0, 0.5) adds (1, 0, 0).
    Vec3 shift = toTx(tr.getOrigin()) - oldCom;
    rb.setLinearVelocity(rb.getLinearVelocity() + toBt(w.cross(shift)));
  }
  rb.setWorldTransform(tr);
  rb.setInterpolationWorldTransform(tr);
  rb.setCenterOfMassTransform(tr);
  b.lastPos = pos;
  b.lastRot = rot;

  // Fast cars must not pass through thin walls between two steps: SweptWorld stops a body that
  // moves further than half its thinnest size in a step where a sphere swept from its centre of
  // mass first hits. Slower than that, the ordinary contacts hold it.
  if (!comp.isKinematic() && !b.solids.empty()) {
    btVector3 lo, hi;
    // Half sizes of 0.9, 0.6 and 2.2 give a threshold of 0.6 and a sphere of radius 0.24. The
    // lower limit of 0.01 keeps the threshold above zero, which would switch the sweep off.
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    float smallest = std::max(0.01f, std::min(half.x(), std::min(half.y(), half.z())));
    rb.setCcdMotionThreshold(smallest);
    rb.setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    rb.setCcdMotionThreshold(0);
  }

  world_.addRigidBody(&rb);
  // Must follow addRigidBody, which may have just set the world's own gravity on the body.
  applyGravity(b);
  applyConstraints(b);
  rb.forceActivationState(DISABLE_DEACTIVATION);
  b.inWorld = true;
  b.dirty = false;
}

// Lists the bodies in the world and the separate objects that ride on bodies; colliders without a
// body are left out. The pointers are plain ones, so whatever adds or removes such an object must
// set moversDirty_.
const std::vector<btCollisionObject*>& BodySync::movers() {
  if (!moversDirty_) return movers_;
  moversDirty_ = false;
  movers_.clear();
  for (auto& b : bodies)
    if (b->inWorld) movers_.push_back(b->body.get());
  for (auto& c : colliders)
    if (c->body)
      for (ObjectPart& part : c->objects) movers_.push_back(part.object.get());
  return movers_;
}

// ---- poses ----

void BodySync::moveBodyTo(BodyRec& b, const Vec3& pos, const Quat& rot, bool teleport) {
  btTransform tr = bodyTransform(b, pos, rot);
  b.body->setWorldTransform(tr);
  // A jump also overwrites the pose Bullet interpolates from. For a kinematic body that pose stays
  // at the old place, and Bullet takes the body's velocity from the difference.
  if (teleport) {
    b.body->setInterpolationWorldTransform(tr);
    b.body->setCenterOfMassTransform(tr);
  }
  b.lastPos = pos;
  b.lastRot = rot;
  if (b.inWorld) world_.updateSingleAabb(b.body.get());
}

// Layers are plain values on the objects: a change by hand is taken up here, once a step.
void BodySync::refreshLayers() {
  for (auto& c : colliders) {
    c->layer = Layers::maskOf(c->comp->layer());
    if (!c->objects.empty()) c->tag.layers = c->layer;
  }
  for (auto& b : bodies) b->tag.layers = unionOfSolids(*b);
}

void BodySync::syncPoses() {
  // A collider moved under another parent may belong to another body now.
  if (Transform::parentChanges() != seenParentChanges_) {
    // The counter is shared by all transforms, so as long as it stands still the loop over the
    // colliders is skipped.
    seenParentChanges_ = Transform::parentChanges();
    for (auto& c : colliders)
      if (c->comp->transform().parent() != c->parent) topologyDirty_ = true;
  }
  // Attachments are settled before poses are compared, as relative poses only mean something
  // against the right body.
  if (topologyDirty_) sync();
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.inWorld) continue;
    const Transform& t = b.comp->transform();
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    // The last pose is the one this class read or wrote itself, so a difference comes from
    // outside. A simulated body is then teleported, while a kinematic one is moved.
    if (pos != b.lastPos || rot != b.lastRot) moveBodyTo(b, pos, rot, !b.comp->isKinematic());
    for (ColliderRec* s : b.solids) {
      Vec3 rp;
      Quat rq;
      relativePose(*s, b, rp, rq);
      // A new scale needs a new shape, so the collider is marked. A mere shift within the body
      // changes only the compound and the mass, so marking the body is enough.
      if (s->comp->transform().lossyScale() != s->lastScale) {
        s->dirty = true;
        anyDirty_ = true;
      } else if (!nearlySame(rp, s->relPos) || !nearlySame(rq, s->relRot)) {
        b.dirty = true;
        anyDirty_ = true;
      }
    }
  }
  for (auto& cp : colliders) {
    ColliderRec& c = *cp;
    if (c.objects.empty()) continue;
    // Most of these are the track's static colliders, which never move: skip what stayed put.
    const uint64_t pose = c.comp->transform().poseVersion();
    // A dirty collider goes on even with an unchanged pose.
    if (pose == c.seenPose && !c.dirty) continue;
    c.seenPose = pose;
    Vec3 p;
    Quat q;
    shapePose(*c.comp, p, q);
    if (c.comp->transform().lossyScale() != c.lastScale) {
      c.dirty = true;
      anyDirty_ = true;
    } else if (p != c.lastPos || q != c.lastRot) {
      placeObjects(c);
      // Static objects get no bounds update during the step, so it has to happen here, right after
      // the move.
      for (ObjectPart& part : c.objects) world_.updateSingleAabb(part.object.get());
    }
  }
  // Applies the marks set above, so shapes and bodies are current when this returns. The layers
  // follow last, over the final lists of solids.
  sync();
  refreshLayers();
}

void BodySync::writeBack() {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.inWorld || b.comp->isKinematic()) continue;
    btRigidBody& rb = *b.body;
    float maxW = b.comp->maxAngularVelocity();
    btVector3 w = rb.getAngularVelocity();
    // Scales the vector and so keeps the axis: with a limit of 7, a spin of 10 is multiplied by
    // 0.7.
    if (w.length2() > maxW * maxW) rb.setAngularVelocity(w * (maxW / w.length()));
    const btTransform& tr = rb.getWorldTransform();
    Quat rot = toTx(tr.getRotation()).normalized();
    Vec3 pos = toTx(tr.getOrigin()) - rot * b.comOffset;
    Transform& t = b.comp->transform();
    t.setPosition(pos);
    t.setRotation(rot);
    // Read back from the transform instead of reusing pos and rot: passing through a parent can
    // round them, and syncPoses() compares exactly.
    b.lastPos = t.position();
    b.lastRot = t.rotation();
  }
  // Triggers riding on bodies follow them now, so queries after the step see them in place.
  for (auto& cp : colliders) {
    ColliderRec& c = *cp;
    if (!c.objects.empty() && c.body) placeObjects(c);
  }
  world_.updateAabbs();
}

}  // namespace tx::physics_detail
