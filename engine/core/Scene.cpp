/*
 * Owns the root objects of a scene and finds objects by path or by name.
 */
#include "engine/core/Scene.h"

namespace tx {

Scene::Scene(std::string name, int buildIndex, bool dormant)
    : name_(std::move(name)), buildIndex_(buildIndex), dormant_(dormant) {}

Scene::~Scene() {
  // Objects go first, so the extensions still exist while they are destroyed.
  roots_.clear();
  extensions_.clear();
}

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
  // Only parentless objects enter roots_.
  if (parent) return parent->createChild(std::move(name));
  auto obj = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = obj.get();
  raw->scene_ = this;
  roots_.push_back(std::move(obj));
  return raw;
}

SceneObject* Scene::find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_) {
    // Roots may share a name; if the rest of the path is missing under one, the next is tried.
    if (r->name != first) continue;
    if (slash == std::string_view::npos) return r.get();
    if (SceneObject* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

SceneObject* Scene::findByName(std::string_view name) const {
  for (auto& r : roots_) {
    if (r->name == name) return r.get();
    // Each root's tree is searched before the next root.
    if (Transform* t = r->transform().findDeep(name)) return &t->object();
  }
  return nullptr;
}

}  // namespace tx
