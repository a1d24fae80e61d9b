#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace tx {

class SceneObject;
class Transform;
class Collider;
struct Collision;

// The engine's lists of components; each phase of the frame walks one of them. A component sits in a
// phase's list only when its type overrides that phase's hook.
enum class EngineList : uint8_t { All, Starting, PhysicsStep, Frame, LateFrame, InterfacePass, Count };
using FrameHooks = unsigned;  // bit (1 << EngineList) for each frame hook a type overrides
constexpr FrameHooks frameHookBit(EngineList l) { return 1u << static_cast<unsigned>(l); }
constexpr FrameHooks kAllFrameHooks = frameHookBit(EngineList::PhysicsStep) | frameHookBit(EngineList::Frame) |
                                      frameHookBit(EngineList::LateFrame) | frameHookBit(EngineList::InterfacePass);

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
  // The frame hooks this component's type overrides (TX_COMPONENT fills it in). Without the macro, or
  // for a subclass of a macro type that does not repeat it, every hook counts as overridden.
  virtual FrameHooks frameHooks() const { return kAllFrameHooks; }

  // For TX_COMPONENT: a hook's member pointer has the type of the class that declares it, so a hook
  // left as Component's own is one the type does not override.
  template <class P, class F, class L, class I>
  static constexpr FrameHooks overriddenHooks(bool exactType, void (P::*)(), void (F::*)(), void (L::*)(),
                                              void (I::*)()) {
    if (!exactType) return kAllFrameHooks;
    return (std::is_same_v<P, Component> ? 0u : frameHookBit(EngineList::PhysicsStep)) |
           (std::is_same_v<F, Component> ? 0u : frameHookBit(EngineList::Frame)) |
           (std::is_same_v<L, Component> ? 0u : frameHookBit(EngineList::LateFrame)) |
           (std::is_same_v<I, Component> ? 0u : frameHookBit(EngineList::InterfacePass));
  }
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
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  // Index in each of the engine's lists, kNoSlot when not in it.
  uint32_t slots_[static_cast<size_t>(EngineList::Count)] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot};
};

}  // namespace tx

// Inside each concrete component class: gives it a copy for templates, a type name and the list of
// frame hooks it overrides.
#define TX_COMPONENT(Type)                                                                              \
 public:                                                                                                \
  std::unique_ptr<::tx::Component> clone() const override { return std::make_unique<Type>(*this); }  \
  const char* typeName() const override { return #Type; }                                             \
  ::tx::FrameHooks frameHooks() const override {                                                      \
    return ::tx::Component::overriddenHooks(typeid(*this) == typeid(Type), &Type::onPhysicsStep,         \
                                            &Type::onFrame, &Type::onLateFrame, &Type::onInterfacePass); \
  }                                                                                                     \
                                                                                                        \
 private:

#include "engine/core/SceneObject.h"
