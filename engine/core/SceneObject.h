/*
 * Holds one node of the scene tree: its transform owns the child objects and a vector here owns
 * the components. Component lookups test the dynamic type and skip components marked destroyed
 * that are still in the vector. The wider searches walk up or down the tree through the
 * transforms, and both ways of adding a component end in attach.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace tx {

class Component;
class Scene;

// A node of a scene: name, tag, layer, active flag, transform and components.
class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name = "GameObject");
  // The transform keeps a pointer back to this object, so a copy would be tied to the wrong owner.
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  bool compareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  // Destroy was asked for and is waiting for the end of the frame.
  bool isDestroying() const { return destroying_; }

  // Adds a child object (created in this object's scene).
  SceneObject* createChild(std::string childName);

  // The raw pointer is taken before the move and stays valid while this object holds the
  // component. attach may call engine().wake before the caller gets the pointer.
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  // c must not be null, because attach writes the owner into it at once.
  Component* addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  // Gives the first match in the order of adding; a component derived from T matches too.
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(c.get())) out.push_back(t);
    return out;
  }
  // Checks this object first, then each child's whole branch in turn. Without includeInactive an
  // inactive object cuts off its branch, which loses nothing because its descendants are inactive
  // as well.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (int i = 0; i < transform_.childCount(); ++i)
      if (T* t = transform_.child(i)->object().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collect<T>(out, includeInactive);
    return out;
  }
  // The search starts at this object itself and ignores active flags.
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->transform_.parent() ? &o->transform_.parent()->object() : nullptr)
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // "A/B" below this object.
  SceneObject* find(std::string_view path) const;

 private:
  friend class Transform;
  friend class Engine;
  friend class Scene;
  friend class Component;

  // One vector is passed down the recursion, so results come out parent before child, in sibling
  // order.
  template <class T>
  void collect(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (int i = 0; i < transform_.childCount(); ++i)
      transform_.child(i)->object().collect<T>(out, includeInactive);
  }
  static bool isGone(const Component* c);
  void attach(std::unique_ptr<Component> c);
  void refreshActive(bool parentActive);

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  // Not owned; null while no scene holds the object.
  Scene* scene_ = nullptr;
  // The object's own switch, kept while an ancestor is inactive, so that switching the ancestor on
  // again restores the right state.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool dontDestroyOnLoad_ = false;
};

// Defined here because the body needs the full SceneObject. It relies on owner_, which attach
// sets, so a component's constructor cannot use it.
template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

}  // namespace tx
