#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace tx {

// Where a subsystem runs among the others in each phase of the frame. The order is fixed by kind, not
// by who joined first, so a run does not depend on which module happened to be used first.
enum class SubsystemOrder {
  PointerEvents = 100,  // pointer input turned into interface events
  Platform = 200,       // inbound Android-side messages
  Physics = 300,        // world steps, trigger and collision callbacks
  Navigation = 400,     // path agents follow the poses of the step just taken
  Audio = 500,          // sources advance by the frame's real time
  Other = 1000,         // tests and tools; in joining order among themselves
};

// An engine module that takes part in the frame (input, physics, interface, audio, render).
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual SubsystemOrder order() const { return SubsystemOrder::Other; }
  virtual void beginFrame() {}                // input and pointer events
  virtual void physicsStep(float /*dt*/) {}   // after every onPhysicsStep: world step and callbacks
  virtual void interfacePass() {}             // after every onInterfacePass: drawing
  virtual void endFrame() {}                  // after deferred destroys
  virtual void sceneUnloading(Scene&) {}
};

// Progress of an asynchronous scene load; holds at 0.9 until activation is allowed.
struct AsyncLoad {
  std::string sceneName;
  float progress = 0.0f;
  bool allowSceneActivation = true;
  bool isDone = false;
  bool failed = false;  // the scene is not registered; the load never happens
};

using SceneBuilder = std::function<void(Scene&)>;

// The frame: pending scene load -> subsystems beginFrame -> physics steps while the scaled time
// allows (each: onStart for newcomers, onPhysicsStep, subsystems physicsStep, routines waiting
// for the step) -> onStart for newcomers -> onFrame -> routines -> onLateFrame -> onInterfacePass
// -> subsystems interfacePass -> deferred destroys -> subsystems endFrame -> input edges cleared.
// At most 8 physics steps run in one frame; a longer stall drops the rest.
class Engine {
 public:
  // The running engine; reset() starts a fresh one (tests do, between cases) and clears the
  // device input.
  static Engine& get();
  static void reset();
  // The running engine if there is one; never creates it.
  static Engine* existing();

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Clock& clock() { return clock_; }

  // Scenes. Registration order is the build index.
  int registerScene(const std::string& name, SceneBuilder builder);
  int sceneCount() const { return static_cast<int>(builders_.size()); }
  const std::string& sceneName(int buildIndex) const;
  int sceneIndex(const std::string& name) const;  // -1 when unknown
  // Takes effect at the start of the next frame. False (and logged) for an unknown scene.
  bool loadScene(const std::string& name);
  bool loadScene(int buildIndex);
  // False (and logged) when no scene is active.
  bool reloadActiveScene();
  std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
  Scene* activeScene() const { return active_.get(); }
  Scene& keepAliveScene() { return *keepAlive_; }
  Scene& templateScene() { return *templates_; }
  void dontDestroyOnLoad(SceneObject& obj);
  // Searches the active scene, then the keep-alive scene.
  SceneObject* find(std::string_view path) const;
  SceneObject* findByName(std::string_view name) const;
  template <class T>
  T* findObjectOfType() const {
    T* found = nullptr;
    forEachLiveComponent([&](Component& c) {
      if (!found && c.object().activeInHierarchy())
        if (auto* t = dynamic_cast<T*>(&c)) found = t;
    });
    return found;
  }

  // Objects.
  // Copies the whole tree into the active scene (or under parent) and wakes it at once; while a
  // scene is being built the copy wakes with the rest of the scene. Refs inside the tree that
  // point into it are pointed at the copies.
  SceneObject* instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject* instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                           Transform* parent = nullptr);
  // Deferred to the end of the frame; a delay counts in scaled time.
  void destroy(SceneObject* obj, float delaySeconds = 0.0f);
  void destroy(Component* c, float delaySeconds = 0.0f);

  // Frame loop. A negative or non-finite delta counts as 0.
  void frame(float realDelta);
  // Asks whoever drives the frames (the headless runner, the script, the window loop) to end the
  // application after the frame under way: it stops stepping, saves and closes the preference
  // store and exits with `status`. The first request stands; later ones change nothing.
  void requestQuit(int status = 0);
  // The status of the quit asked for, if any.
  std::optional<int> quitRequested() const { return quitStatus_; }
  // Joins the frame at its place by order(); joining twice does nothing.
  void addSubsystem(Subsystem* s);
  void removeSubsystem(Subsystem* s);

  // Routines (Component::startRoutine is the usual entry).
  RoutineHandle startRoutine(Component& owner, Routine routine, std::string name);
  void stopRoutine(RoutineHandle h);
  void stopRoutines(const Component& owner, const std::string* name = nullptr);
  bool isRunning(RoutineHandle h) const;
  size_t routineCount() const;

  // Internal: component lifecycle bookkeeping.
  void wake(SceneObject& obj);
  void componentAdded(Component& c);
  // A tree moved out of the template store into a live scene: its components join the frame.
  void adopt(SceneObject& obj);
  void objectDeactivated(SceneObject& obj);
  void forEachLiveComponent(const std::function<void(Component&)>& fn) const;
  bool buildingScene() const { return building_ > 0; }
  // Runs one hook of a component; an exception from it is logged with the component and hook
  // and goes no further (modules that call hooks themselves use this too).
  template <class F>
  static void callHook(const Component& c, const char* hook, F&& f) {
    try {
      f();
    } catch (...) {
      hookFailed(c, hook);
    }
  }
  // Inside a catch block: logs the failure of a hook.
  static void hookFailed(const Component& c, const char* hook);
  // A component's memory is going away: forget it and end its routines.
  static void componentGone(Component& c);

  struct RoutineState;

 private:
  struct PendingDestroy {
    Ref<Object> target;
    double at;
  };

  void performLoad(const std::string& name, int index);
  void destroyNow(SceneObject& obj);
  void destroyComponentNow(Component& c);
  void teardown(SceneObject& obj);
  void teardownScene(Scene& scene);
  void processDestroys();
  void advanceAsyncLoads();
  void resumeRoutines(RoutineWait::Kind kind);
  void resume(RoutineState& r);
  void finishRoutine(RoutineState& r);
  // A list of components in creation order; a component that leaves it leaves a hole, and holes are
  // closed between phases, never while the list is walked.
  struct ComponentList {
    std::vector<Component*> items;
    size_t holes = 0;
  };
  ComponentList& list(EngineList l) { return lists_[static_cast<size_t>(l)]; }
  void listAdd(EngineList l, Component& c);
  void listRemove(EngineList l, Component& c);
  bool listed(EngineList l, const Component& c) const;
  // The component leaves every list (destroyed or freed).
  void forget(Component& c);
  void runStarts();
  void callPhase(EngineList l, void (Component::*hook)(), const char* hookName);
  void compactLists();

  Clock clock_;
  std::vector<std::pair<std::string, SceneBuilder>> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> keepAlive_;
  std::unique_ptr<Scene> templates_;
  int pendingLoad_ = -1;
  std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;
  int building_ = 0;

  // All: every live component. Starting: those not started yet. One list for each frame hook, of the
  // components whose type overrides it.
  ComponentList lists_[static_cast<size_t>(EngineList::Count)];
  std::vector<PendingDestroy> destroys_;
  std::vector<Subsystem*> subsystems_;
  double physicsAccumulator_ = 0.0;

  std::vector<std::unique_ptr<RoutineState>> routines_;
  uint64_t nextRoutineId_ = 1;
  std::optional<int> quitStatus_;
};

inline Engine& engine() { return Engine::get(); }

}  // namespace tx
