/*
 * Builds template trees lazily: registerTemplate gives the store a factory, loading the name makes
 * the ObjectTemplate, and the builder runs only when root() is first called.
 */
#include "engine/assets/ObjectTemplate.h"

#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"

namespace tx {

ObjectTemplate::ObjectTemplate(std::string templateName, Builder builder) : builder_(std::move(builder)) {
  name = std::move(templateName);
}

SceneObject* ObjectTemplate::root() {
  if (!root_) {
    SceneObject* obj = engine().templateScene().createObject(name);
    builder_(*obj);
    root_ = obj;
  }
  return root_.get();
}

void registerTemplate(const std::string& name, ObjectTemplate::Builder builder) {
  // Name and builder are captured by copy because the factory outlives this call.
  ResourceStore::get().registerFactory(name, [name, builder](const std::string&) {
    return std::make_shared<ObjectTemplate>(name, builder);
  });
}

}  // namespace tx
