#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Object.h"

namespace tx {

class SceneObject;

// An object tree kept in the engine's dormant template scene; instantiating it copies the tree.
// Templates are made by builder functions registered by name with the resource store.
class ObjectTemplate : public Asset {
 public:
  using Builder = std::function<void(SceneObject& root)>;

  ObjectTemplate(std::string templateName, Builder builder);

  // The template's root object, built on first use (and again after an engine reset).
  SceneObject* root();

 private:
  Builder builder_;
  Ref<SceneObject> root_;
};

// Registers a template under `name` (for example "Fire" or a car's template name).
void registerTemplate(const std::string& name, ObjectTemplate::Builder builder);

}  // namespace tx
