/*
 * Connects a component to the engine: switching it on or off runs the matching hooks, routines are
 * started and stopped with the component as their owner, and destruction is reported to the
 * engine.
 */
#include "engine/core/Component.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace tx {

// Only the enabled flag is copied; the owner, lifecycle flags and list slots start fresh.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() { Engine::componentGone(*this); }

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const {
  return owner_ && enabled_ && owner_->activeInHierarchy() && !destroyed_;
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Outside a live scene only the flag changes and no hook runs.
  if (!owner_ || !owner_->scene() || owner_->scene()->dormant() || engine().buildingScene()) return;
  if (!owner_->activeInHierarchy()) return;
  if (enabled) {
    engine().wake(*owner_);
  } else if (enableCalled_) {
    // Cleared before the hook, so code inside onDisable() already finds this enable closed.
    enableCalled_ = false;
    Engine::callHook(*this, "onDisable", [this] { onDisable(); });
  }
}

RoutineHandle Component::startRoutine(Routine routine, std::string name) {
  return engine().startRoutine(*this, std::move(routine), std::move(name));
}
void Component::stopRoutine(RoutineHandle handle) { engine().stopRoutine(handle); }
void Component::stopRoutine(const std::string& name) { engine().stopRoutines(*this, &name); }
void Component::stopAllRoutines() { engine().stopRoutines(*this); }

void Component::describe(nlohmann::json& out) const {
  out["type"] = typeName();
  out["enabled"] = enabled_;
}

}  // namespace tx
