/*
 * Attaches components, creates children and carries active-state changes down the tree. Each
 * object caches whether it and all its ancestors are active, and refreshActive recomputes that
 * cache from the parent's value. Waking and deactivation reach the engine only for objects in a
 * non-dormant scene while no scene is being built.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace tx {

SceneObject::SceneObject(std::string n) : name(std::move(n)), transform_(*this) {}

SceneObject::~SceneObject() {
  // Children go first, then components, so nothing outlives what it points at.
  transform_.children_.clear();
  components_.clear();
}

bool SceneObject::isGone(const Component* c) { return c->destroyed_; }

namespace {
bool lifecycleLive(const SceneObject& o) {
  return o.scene() && !o.scene()->dormant() && !engine().buildingScene();
}
}  // namespace

// The owner is set and the component stored before the engine hears of it, so engine code can
// already reach it through the object. Without a scene, or in a dormant one, it is only stored.
void SceneObject::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.owner_ = this;
  components_.push_back(std::move(c));
  if (!scene_ || scene_->dormant()) return;
  engine().componentAdded(ref);
  if (lifecycleLive(*this) && activeInHierarchy_) engine().wake(*this);
}

SceneObject* SceneObject::createChild(std::string childName) {
  auto child = std::make_unique<SceneObject>(std::move(childName));
  SceneObject* raw = child.get();
  raw->scene_ = scene_;
  raw->transform_.parent_ = &transform_;
  raw->activeInHierarchy_ = activeInHierarchy_;
  transform_.children_.push_back(std::move(child));
  return raw;
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_.parent();
  refreshActive(p ? p->object().activeInHierarchy() : true);
}

void SceneObject::refreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // Ends the walk early, since descendants depend on this flag alone. Switching an object on under
  // an inactive parent gives false again and stops here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  bool live = lifecycleLive(*this);
  if (now) {
    if (live) {
      engine().wake(*this);  // wakes the children too
      return;
    }
  } else if (live) {
    engine().objectDeactivated(*this);
  }
  // Indexing rechecks the size each round, so the loop stays valid if a nested call appends a
  // child.
  for (size_t i = 0; i < transform_.children_.size(); ++i)
    transform_.children_[i]->refreshActive(activeInHierarchy_);
}

SceneObject* SceneObject::find(std::string_view path) const {
  Transform* t = transform_.find(path);
  return t ? &t->object() : nullptr;
}

}  // namespace tx
