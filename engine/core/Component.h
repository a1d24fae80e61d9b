#pragma once
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace tx {

class SceneObject;
class Transform;
class Collider;
struct Collision;

// Behaviour attached to a scene object. The engine calls the hooks in the documented frame order:
// inactive objects and disabled components get no frame hooks, but trigger and collision
// callbacks still reach disabled components.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject& object() const { return *owner_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;

  // Runs the routine at once up to its first wait; it then belongs to this component.
  RoutineHandle startRoutine(Routine routine, std::string name = {});
  void stopRoutine(RoutineHandle handle);
  void stopRoutine(const std::string& name);
  void stopAllRoutines();

  virtual std::unique_ptr<Component> clone() const = 0;
  virtual const char* typeName() const = 0;
  // Public state for the automation script's dump.
  virtual void describe(nlohmann::json& out) const;

  // Lifecycle hooks.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onFrame() {}
  virtual void onLateFrame() {}
  virtual void onPhysicsStep() {}
  virtual void onInterfacePass() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}

 private:
  friend class SceneObject;
  friend class Engine;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool enableCalled_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  size_t slot_ = static_cast<size_t>(-1);  // index in the engine's component list
};

}  // namespace tx

// Inside each concrete component class: gives it a copy for templates and a type name.
#define TX_COMPONENT(Type)                                                                   \
 public:                                                                                     \
  std::unique_ptr<::tx::Component> clone() const override { return std::make_unique<Type>(*this); } \
  const char* typeName() const override { return #Type; }                                  \
                                                                                             \
 private:

#include "engine/core/SceneObject.h"
