#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/physics/PhysicsTypes.h"

namespace tx {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct ColliderRec;
}

// Base of the solid and trigger shapes. A collider joins its scene's physics world while its
// object is active and the component enabled. It belongs to the nearest RigidBody on its object
// or a parent; without one it is static. Its layer is its object's layer.
class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };

  Collider() = default;
  Collider(const Collider& other);
  ~Collider() override;

  virtual Kind kind() const = 0;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);
  const PhysicMaterial& material() const { return material_; }
  void setMaterial(const PhysicMaterial& m);
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& c);

  // The body this collider moves with, or nullptr when static.
  RigidBody* attachedRigidbody() const;
  int layer() const;

  void onEnable() override;
  void onDisable() override;

 protected:
  // Geometry changed: the world rebuilds the shape before its next step or query.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  PhysicMaterial material_;
  Vec3 center_;
  PhysicsWorld* world_ = nullptr;
  physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
  TX_COMPONENT(BoxCollider)
 public:
  Kind kind() const override { return Kind::Box; }
  Vec3 size() const { return size_; }
  void setSize(const Vec3& s);

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  TX_COMPONENT(SphereCollider)
 public:
  Kind kind() const override { return Kind::Sphere; }
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  float radius_ = 0.5f;
};

// Height is the whole length, caps included; direction is the axis it lies along (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
  TX_COMPONENT(CapsuleCollider)
 public:
  Kind kind() const override { return Kind::Capsule; }
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Triangle mesh in the object's local space, shared between copies of a template.
struct CollisionMesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;        // three per triangle
  mutable std::shared_ptr<void> cache;  // the world's prepared forms (bounding trees), built once
};

// A triangle mesh for road surfaces and walls. Static, or on a kinematic body; on a moving body
// it stands in as the convex hull of its vertices.
class MeshCollider : public Collider {
  TX_COMPONENT(MeshCollider)
 public:
  Kind kind() const override { return Kind::Mesh; }
  // False (logged, mesh left empty) when an index is out of range or the count is not a multiple of 3.
  bool setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  std::shared_ptr<const CollisionMesh> mesh() const { return mesh_; }
  size_t triangleCount() const { return mesh_ ? mesh_->indices.size() / 3 : 0; }

 private:
  std::shared_ptr<const CollisionMesh> mesh_;
};

}  // namespace tx
