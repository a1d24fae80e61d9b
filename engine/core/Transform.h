#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Vec.h"

namespace tx {

class SceneObject;
class Scene;

enum class Space { Self, World };

// Position, rotation and scale of a scene object, and its place in the hierarchy.
// A transform owns its children.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *owner_; }

  // Local values.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    moved();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q) {
    localRotation_ = q.normalized();
    moved();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    moved();
  }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(Quat::euler(e)); }

  // World values. They are kept from the last time they were asked for until the object or one of its
  // ancestors moves, so reading the pose of a deep object costs nothing in the common case.
  Vec3 position() const { return parent_ ? world().position : localPosition_; }
  void setPosition(const Vec3& p);
  Quat rotation() const { return parent_ ? world().rotation : localRotation_; }
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }
  Vec3 lossyScale() const { return parent_ ? world().scale : localScale_; }
  // Changes whenever the world pose may have changed (the object or an ancestor moved, turned or
  // scaled, or it changed parent), never otherwise: a holder of a copy of the pose compares it with the
  // number it saw last and skips an object that stayed put. Never 0.
  uint64_t poseVersion() const {
    world();
    return poseVersion_;
  }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(const Vec3& world) const { return rotation().inverse() * world; }
  Vec3 transformVector(const Vec3& local) const;
  Vec3 inverseTransformVector(const Vec3& world) const;

  void translate(const Vec3& d, Space space = Space::Self);
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& worldPoint, const Vec3& up = Vec3::up());

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Moves this object under newParent (nullptr: a root of its scene). worldPositionStays keeps the world pose.
  // Refused (and logged) when it would make a cycle or when no scene owns this object.
  void setParent(Transform* newParent, bool worldPositionStays = true);
  // Counts every setParent that moved a transform under another parent, over all scenes: who caches
  // parents (the physics world) looks again only when it changed.
  static uint64_t parentChanges() { return parentChanges_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;
  // "A/B/C" below this transform; nullptr when any step is missing.
  Transform* find(std::string_view path) const;
  // Depth-first search for a descendant with this name.
  Transform* findDeep(std::string_view name) const;
  Transform* root();
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(1 << 30); }
  bool isChildOf(const Transform& other) const;
  // "Root/Child/This"
  std::string path() const;

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Engine;

  std::unique_ptr<SceneObject> detach();  // from parent or scene roots
  void setScene(Scene* s);
  // The list that owns this object: the parent's children or the scene's roots; nullptr for an
  // object that no scene owns.
  std::vector<std::unique_ptr<SceneObject>>* siblings() const;

  // The world pose, from the parent's and the object's own local values. A root keeps only the axes.
  struct World {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    Vec3 axes[3];  // local x, y and z axes in world space, scale included
  };
  const World& world() const {
    if (worldStale_) refreshWorld();
    return world_;
  }
  void refreshWorld() const;
  // This transform's local values or its parent changed: its world pose and every descendant's are
  // stale. A stale transform's descendants are all stale already, so the walk stops there.
  void moved() {
    if (!worldStale_) markStale(nextPoseVersion());
  }
  void markStale(uint64_t version);
  static uint64_t nextPoseVersion();
  static inline uint64_t parentChanges_ = 0;

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  mutable World world_;
  mutable bool worldStale_ = true;
  uint64_t poseVersion_ = nextPoseVersion();
};

}  // namespace tx
