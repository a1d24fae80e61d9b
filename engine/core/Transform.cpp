/*
 * Turns local position, rotation and scale into world values and keeps the object tree consistent
 * while nodes move around in it. World setters convert to local values and go through the local
 * setters, which mark this transform and its descendants stale; a later read rebuilds the cache,
 * ancestors first. setParent moves the owning pointer from one list to another, then brings pose,
 * scene and active state into line with the new place.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace tx {

void Transform::refreshWorld() const {
  // The local axes, scaled: the columns of the rotation matrix times the scale.
  const Quat& q = localRotation_;
  // The matrix formulas below hold only for a unit quaternion, which setLocalRotation ensures by
  // normalizing.
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  const Vec3 local[3] = {Vec3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)} * localScale_.x,
                         Vec3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)} * localScale_.y,
                         Vec3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)} * localScale_.z};
  if (parent_) {
    const Transform& p = *parent_;
    const World& pw = p.world();  // fresh first, so that its next move marks this one stale again
    world_.position = p.transformPoint(localPosition_);
    world_.rotation = (p.rotation() * localRotation_).normalized();
    // Multiplied axis by axis, which ignores any rotation between parent and child. The axes below
    // carry the full result, skew included.
    world_.scale = p.lossyScale().scaled(localScale_);
    // Expresses each local axis in the parent's world axes. Without rotation, a child scaled 2 in
    // x under a parent scaled 3 gets an x axis of length 6.
    for (int i = 0; i < 3; ++i)
      world_.axes[i] = pw.axes[0] * local[i].x + pw.axes[1] * local[i].y + pw.axes[2] * local[i].z;
  } else {
    // A root's world values are its local ones, and a point goes through it with the same arithmetic
    // as ever (so a child of a root has the position it always had, to the bit); only its axes are
    // kept, for its children.
    for (int i = 0; i < 3; ++i) world_.axes[i] = local[i];
  }
  worldStale_ = false;
}

// Counts before returning, so the first number is 1 and 0 stays free to mean "nothing seen yet".
uint64_t Transform::nextPoseVersion() {
  static uint64_t last = 0;  // objects live on the main thread
  return ++last;
}

void Transform::markStale(uint64_t version) {
  worldStale_ = true;
  poseVersion_ = version;
  for (auto& c : children_) {
    Transform& t = c->transform();
    // A child that is still stale can keep its number: poseVersion() refreshes before it returns,
    // so nobody has read that number through it yet.
    if (!t.worldStale_) t.markStale(version);
  }
}

void Transform::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}
void Transform::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

Vec3 Transform::transformPoint(const Vec3& p) const {
  // Scale, then rotation, then translation; the inverse below undoes them in the opposite order.
  if (!parent_) return localPosition_ + localRotation_ * localScale_.scaled(p);
  const World& w = world();
  return w.position + (w.axes[0] * p.x + w.axes[1] * p.y + w.axes[2] * p.z);
}
// Recurses up to the root first, then undoes one level at a time on the way down. For an unrotated
// root at x = 10 with scale 2, world x = 14 becomes (14 - 10) / 2 = 2.
Vec3 Transform::inverseTransformPoint(const Vec3& w) const {
  Vec3 inParent = parent_ ? parent_->inverseTransformPoint(w) : w;
  Vec3 v = localRotation_.inverse() * (inParent - localPosition_);
  // An axis scaled to almost nothing cannot be inverted, so it gives 0 instead of an infinity or
  // NaN.
  auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.0f; };
  return {div(v.x, localScale_.x), div(v.y, localScale_.y), div(v.z, localScale_.z)};
}
// Like transformPoint without the translation: scale still applies, unlike in transformDirection.
Vec3 Transform::transformVector(const Vec3& v) const {
  if (!parent_) return localRotation_ * localScale_.scaled(v);
  const World& w = world();
  return w.axes[0] * v.x + w.axes[1] * v.y + w.axes[2] * v.z;
}
Vec3 Transform::inverseTransformVector(const Vec3& w) const {
  Vec3 inParent = parent_ ? parent_->inverseTransformVector(w) : w;
  Vec3 v = localRotation_.inverse() * inParent;
  auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.0f; };
  return {div(v.x, localScale_.x), div(v.y, localScale_.y), div(v.z, localScale_.z)};
}

void Transform::translate(const Vec3& d, Space space) {
  // In Self space d is turned but not scaled, so its length stays in world units.
  setPosition(position() + (space == Space::Self ? transformDirection(d) : d));
}
void Transform::rotate(const Vec3& e, Space space) {
  Quat q = Quat::euler(e);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}
void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  Quat q = Quat::angleAxis(degrees, axis);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * q);
  else
    setRotation(q * rotation());
}
void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = Quat::angleAxis(degrees, axis);
  // Swings the offset from the point and then turns the object by the same amount. Half a turn
  // about the up axis through the origin takes (1, 0, 0) to (-1, 0, 0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}
void Transform::lookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  // A target closer than about 1e-6 gives no usable direction, so the rotation is left alone.
  if (d.sqrLength() > 1e-12f) setRotation(Quat::lookRotation(d, up));
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &children_[index]->transform();
}

// An empty path gives this transform itself. Each step follows only the first child of that name
// and never backtracks: with two children "A", "A/B" fails if only the second one has a "B".
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == part) {
        next = &c->transform();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::findDeep(std::string_view name) const {
  for (auto& c : children_) {
    if (c->name == name) return &c->transform();
    if (Transform* t = c->transform().findDeep(name)) return t;
  }
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

std::vector<std::unique_ptr<SceneObject>>* Transform::siblings() const {
  if (parent_) return &parent_->children_;
  return owner_->scene_ ? &owner_->scene_->roots_ : nullptr;
}

int Transform::siblingIndex() const {
  auto* list = siblings();
  if (!list) return -1;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == owner_) return static_cast<int>(i);
  return -1;
}

void Transform::setSiblingIndex(int index) {
  int cur = siblingIndex();
  if (cur < 0) return;
  auto& sib = *siblings();
  // The clamp lets setAsLastSibling pass a huge index. The index counts places after removal:
  // moving A to 2 in A, B, C leaves B, C and then gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
  auto item = std::move(sib[cur]);
  sib.erase(sib.begin() + cur);
  sib.insert(sib.begin() + index, std::move(item));
}

// Starts at this transform, so it counts as its own child; setParent relies on that to refuse an
// object as its own parent.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

std::string Transform::path() const {
  std::string p = owner_->name;
  for (const Transform* t = parent_; t; t = t->parent_) p = t->owner_->name + "/" + p;
  return p;
}

// Hands ownership to the caller, who must store it or the object is destroyed. parent_ is left as
// it was for the caller to update.
std::unique_ptr<SceneObject> Transform::detach() {
  auto* list = siblings();
  if (!list) return nullptr;
  auto& sib = *list;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == owner_) {
      auto self = std::move(sib[i]);
      sib.erase(sib.begin() + static_cast<long>(i));
      return self;
    }
  return nullptr;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->isChildOf(*this)) {
    Log::error("setParent: '" + path() + "' cannot go under its own descendant '" + newParent->path() + "'");
    return;
  }
  Scene* targetScene = newParent ? newParent->owner_->scene_ : owner_->scene_;
  if (!targetScene || !siblings()) {
    Log::error("setParent: '" + path() + "' is not in a scene");
    return;
  }
  // An object without a scene counts as dormant, so it is adopted when it joins a live scene.
  bool fromDormant = !owner_->scene_ || owner_->scene_->dormant();
  if (!fromDormant && targetScene->dormant()) {
    Log::error("setParent: live object '" + path() + "' cannot join the template store");
    return;
  }
  // Read before the move, while the old parent still defines them.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  auto self = detach();
  parent_ = newParent;
  ++parentChanges_;
  // Needed even though the local values are unchanged. It also keeps the rule that a stale
  // transform has only stale descendants, as the new parent may be stale itself.
  moved();
  if (newParent)
    newParent->children_.push_back(std::move(self));
  else
    targetScene->roots_.push_back(std::move(self));
  // Comes before adopt and refreshActive, since the latter decides by the object's scene whether
  // to call the engine.
  if (owner_->scene_ != targetScene) setScene(targetScene);
  bool adopted = fromDormant && !targetScene->dormant();
  if (adopted) engine().adopt(*owner_);
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3::one();
    // World scale 6 under a parent scaled 3 gives local scale 2. Under a parent scale near zero
    // the old world scale is kept as the local one.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  owner_->refreshActive(newParent ? newParent->owner_->activeInHierarchy() : true);
  // refreshActive does nothing when the flag is unchanged, so an adopted object that was already
  // active needs this call to be woken.
  if (adopted && !engine().buildingScene()) engine().wake(*owner_);
}

void Transform::setScene(Scene* s) {
  owner_->scene_ = s;
  for (auto& c : children_) c->transform().setScene(s);
}

}  // namespace tx
