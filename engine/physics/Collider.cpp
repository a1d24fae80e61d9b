/*
 * Keeps the settings of a scene's collision shapes and tells the physics world when they change.
 * Enabling a collider adds it to the world of its scene; disabling or destroying it takes it out.
 * In between, setters that alter geometry or the trigger flag store the value first and then
 * report through shapeChanged, which does nothing while the collider is in no world.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace tx {

SceneObject& Collision::object() const { return collider->object(); }

// World and record pointers are left null: the copy is not registered and has to join through its
// own onEnable.
Collider::Collider(const Collider& other)
    : Component(other), isTrigger_(other.isTrigger_), material_(other.material_), center_(other.center_) {}

Collider::~Collider() {
  if (world_) world_->removeCollider(*this);
}

void Collider::setIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  shapeChanged();
}

// Material is no part of the shape, so no rebuild is requested.
void Collider::setMaterial(const PhysicMaterial& m) { material_ = m; }

void Collider::setCenter(const Vec3& c) {
  center_ = c;
  shapeChanged();
}

// Walks from the collider's own object up to the root; an inactive or disabled body is passed
// over, and the search goes on above it.
RigidBody* Collider::attachedRigidbody() const {
  for (const SceneObject* o = &object(); o;
       o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
    RigidBody* rb = o->getComponent<RigidBody>();
    if (rb && rb->isActiveAndEnabled()) return rb;
  }
  return nullptr;
}

int Collider::layer() const { return object().layer; }

void Collider::onEnable() {
  Scene* s = object().scene();
  if (s && !s->dormant()) s->extension<PhysicsWorld>().addCollider(*this);
}

void Collider::onDisable() {
  if (world_) world_->removeCollider(*this);
}

void Collider::shapeChanged() {
  if (world_) world_->colliderChanged(*this);
}

void BoxCollider::setSize(const Vec3& s) {
  size_ = s;
  shapeChanged();
}

void SphereCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  height_ = h;
  shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::error("capsule collider on '" + transform().path() + "': direction " + std::to_string(axis) +
               " is not an axis (0 x, 1 y, 2 z)");
    return;
  }
  direction_ = axis;
  shapeChanged();
}

// A refused mesh also drops the previous one. Success installs a new CollisionMesh with an empty
// cache, so holders of the old one keep it unchanged.
bool MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  auto fail = [&](const std::string& why) {
    Log::error("mesh collider on '" + transform().path() + "': " + why);
    mesh_.reset();
    shapeChanged();
    return false;
  };
  if (indices.size() % 3 != 0)
    return fail(std::to_string(indices.size()) + " indices do not make whole triangles");
  // With 4 vertices, indices 0 to 3 pass and 4 is refused.
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size())
      return fail("index " + std::to_string(i) + " points at vertex " + std::to_string(indices[i]) + " of " +
                  std::to_string(vertices.size()));
  auto mesh = std::make_shared<CollisionMesh>();
  mesh->vertices = std::move(vertices);
  mesh->indices = std::move(indices);
  mesh_ = std::move(mesh);
  shapeChanged();
  return true;
}

}  // namespace tx
