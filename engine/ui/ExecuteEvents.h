#pragma once
#include <vector>

#include "engine/core/SceneObject.h"

namespace tx {

// Delivery of interface events to handler components (the event system and widgets use these).
namespace events {

// A component takes events while it is enabled and its object active.
template <class H>
bool hasHandler(const SceneObject& obj) {
  for (auto& c : obj.components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

// Calls fn on every handler of type H on obj; false when there was none.
template <class H, class F>
bool execute(SceneObject* obj, F&& fn) {
  if (!obj || !obj->activeInHierarchy()) return false;
  std::vector<Ref<Component>> targets;
  for (auto& c : obj->components())
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) targets.emplace_back(c.get());
  for (auto& r : targets)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
  return !targets.empty();
}

// The nearest object from obj upwards with a handler of type H.
template <class H>
SceneObject* handlerFor(SceneObject* obj) {
  for (SceneObject* o = obj; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
    if (hasHandler<H>(*o)) return o;
  return nullptr;
}

// Sends to the nearest handler upwards; returns the object that took it, or null.
template <class H, class F>
SceneObject* executeHierarchy(SceneObject* obj, F&& fn) {
  SceneObject* target = handlerFor<H>(obj);
  if (target) execute<H>(target, fn);
  return target;
}

}  // namespace events
}  // namespace tx
