#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/SceneObject.h"

namespace tx {

// Per-scene state owned by an engine module (the physics world, the navigation mesh).
class SceneExtension {
 public:
  virtual ~SceneExtension() = default;
};

class Scene {
 public:
  Scene(std::string name, int buildIndex, bool dormant = false);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  // Objects of a dormant scene (the template store) get no lifecycle calls.
  bool dormant() const { return dormant_; }

  SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // "Root/Child" (a leading '/' is allowed); the first segment names a root object. Inactive
  // objects are found too.
  SceneObject* find(std::string_view path) const;
  // First object of that name anywhere in the scene, depth first.
  SceneObject* findByName(std::string_view name) const;

  template <class T>
  T& extension() {
    auto& slot = extensions_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<T>(*this);
    return static_cast<T&>(*slot);
  }
  template <class T>
  T* findExtension() const {
    auto it = extensions_.find(std::type_index(typeid(T)));
    return it == extensions_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  friend class Engine;
  friend class Transform;

  std::string name_;
  int buildIndex_;
  bool dormant_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneExtension>> extensions_;
};

}  // namespace tx
