/*
 * Runs a game frame by frame: it owns the scenes, the clock, the lists of components to call and
 * the coroutine routines. Frame() is the driver; it applies a queued scene load, runs physics
 * steps, component hooks, routines and subsystems in a fixed order, and frees destroyed objects
 * near the end. Requests made from hooks, such as loads and destroys, are stored and acted on at
 * those fixed points. Component hooks can change almost anything, so loops here walk by index, by
 * snapshot or by id, and removed list entries become holes until compactLists() runs.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace tx {

namespace {
Engine* g_engine = nullptr;
constexpr int kMaxPhysicsStepsPerFrame = 8;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Creates the engine on first use, so code that must not bring one to life goes through
// existing().
Engine& Engine::get() {
  if (!g_engine) g_engine = new Engine();
  return *g_engine;
}

// The new engine starts empty: scenes and subsystems registered with the old one have to be
// registered again.
void Engine::reset() {
  // The old engine stays reachable while it tears down, so hooks that ask for it still work.
  if (g_engine) delete g_engine;
  g_engine = new Engine();
  Input::get().reset();
}

Engine* Engine::existing() { return g_engine; }

void Engine::requestQuit(int status) {
  if (quitStatus_) return;
  quitStatus_ = status;
  Log::info("quit requested (status " + std::to_string(status) + ")");
}

Clock& clock() { return engine().clock(); }


// Bookkeeping for one coroutine. The engine owns the handle from startRoutine() until
// finishRoutine() destroys it.
struct Engine::RoutineState {
  uint64_t id = 0;
  std::string name;
  // Set to null by componentGone(), which keeps the routine from being resumed or from starting a
  // nested one.
  Component* owner = nullptr;
  std::shared_ptr<LifeToken> ownerLife;
  Routine::Handle handle;
  // True while the coroutine body is on the call stack; its frame must not be destroyed then.
  bool running = false;
  // Set by a stop request or by finishRoutine(). A running routine that is marked stopped is
  // finished when it next gives control back to resume().
  bool stopped = false;
};

namespace {
// The routine being resumed right now, which is how an awaiter finds its own state. Nested resumes
// save and restore it.
Engine::RoutineState* g_currentRoutine = nullptr;
}

// Build index -1 matches no registered builder, so neither of these scenes can be confused with a
// loadable one.
Engine::Engine()
    : keepAlive_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      templates_(std::make_unique<Scene>("Templates", -1, true)) {}

// Hooks run first, while the scenes still exist, then leftover coroutine frames go without
// resuming a waiting parent. The scenes are released by hand here because members die in reverse
// order of declaration: the component lists and routines that componentGone() touches would
// otherwise be gone before the scenes. Templates get no teardown hooks.
Engine::~Engine() {
  if (active_) teardownScene(*active_);
  teardownScene(*keepAlive_);
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  active_.reset();
  keepAlive_.reset();
  templates_.reset();
}

// ---- scenes ----

int Engine::registerScene(const std::string& name, SceneBuilder builder) {
  // Registering a known name swaps its builder and keeps its index. With "a" at 0 and "b" at 1,
  // registering "a" again returns 0 and the count stays 2.
  for (size_t i = 0; i < builders_.size(); ++i)
    if (builders_[i].first == name) {
      builders_[i].second = std::move(builder);
      return static_cast<int>(i);
    }
  builders_.emplace_back(name, std::move(builder));
  return static_cast<int>(builders_.size()) - 1;
}

const std::string& Engine::sceneName(int index) const {
  // The function returns a reference, so the fallback needs static lifetime.
  static const std::string none;
  return index >= 0 && index < sceneCount() ? builders_[index].first : none;
}

int Engine::sceneIndex(const std::string& name) const {
  for (size_t i = 0; i < builders_.size(); ++i)
    if (builders_[i].first == name) return static_cast<int>(i);
  return -1;
}

bool Engine::loadScene(const std::string& name) {
  int index = sceneIndex(name);
  if (index < 0) {
    Log::error("scene '" + name + "' is not registered");
    return false;
  }
  // There is one pending slot, so the last request before the next frame replaces earlier ones.
  pendingLoad_ = index;
  return true;
}

bool Engine::loadScene(int index) {
  if (index < 0 || index >= sceneCount()) {
    Log::error("no scene with build index " + std::to_string(index));
    return false;
  }
  pendingLoad_ = index;
  return true;
}

bool Engine::reloadActiveScene() {
  if (!active_) {
    Log::error("no active scene to reload");
    return false;
  }
  return loadScene(active_->buildIndex());
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncLoad>();
  op->sceneName = name;
  if (sceneIndex(name) < 0) {
    Log::error("scene '" + name + "' is not registered");
    // A failed operation is returned without being queued, so isDone stays false; callers that
    // poll have to look at failed as well.
    op->failed = true;
    return op;
  }
  asyncLoads_.push_back(op);
  return op;
}

// With activation allowed, progress goes 0.3, 0.6, 0.9 over three calls, and the third call also
// queues the load. Since frame() looks at pendingLoad_ right after this, the scene is built in
// that same frame.
void Engine::advanceAsyncLoads() {
  for (size_t i = 0; i < asyncLoads_.size();) {
    auto& op = asyncLoads_[i];
    // Loading is simulated over a few frames; activation waits at 0.9 until allowed.
    if (op->progress < 0.9f) op->progress = std::min(0.9f, op->progress + 0.3f);
    if (op->progress >= 0.9f && op->allowSceneActivation) {
      pendingLoad_ = sceneIndex(op->sceneName);
      op->progress = 1.0f;
      op->isDone = true;
      // The erase ends the life of the op reference, so its fields are written first. The index
      // stays put because the next entry has moved into this place.
      asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
}

// Replaces the active scene: the old one hears its hooks and is freed before the new one exists. A
// builder that throws leaves whatever it had made so far as the active scene, and that part is
// still woken.
void Engine::performLoad(const std::string& name, int index) {
  if (active_) {
    // A subsystem may join the frame while it hears of the unload.
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->sceneUnloading(*active_);
    teardownScene(*active_);
    compactLists();
    active_.reset();
  }
  active_ = std::make_unique<Scene>(name, index);
  Log::info("scene loaded: " + name);
  // While this count is above zero, instantiate() leaves its copies asleep, so hooks do not run
  // against a half-built scene.
  ++building_;
  try {
    builders_[index].second(*active_);
  } catch (const std::exception& e) {
    Log::error("scene '" + name + "' failed to build: " + e.what());
  } catch (...) {
    Log::error("scene '" + name + "' failed to build");
  }
  --building_;
  // Everything the builder made exists now; objects it marked to survive loads wake too.
  // Waking may move roots (to the keep-alive scene) or destroy them, so walk a snapshot.
  Scene* built = active_.get();
  std::vector<Ref<SceneObject>> roots;
  for (auto& r : built->roots_) roots.emplace_back(r.get());
  // Kept objects that are already awake pass through wake() unchanged, because their created and
  // enabled flags are set.
  for (auto& r : keepAlive_->roots_) roots.emplace_back(r.get());
  for (auto& r : roots) {
    if (active_.get() != built) break;
    if (r) wake(*r);
  }
}

// Moves the whole tree that holds obj, not obj alone, since ownership sits with the root. A root
// that is already kept is left as it is.
void Engine::dontDestroyOnLoad(SceneObject& obj) {
  SceneObject* root = &obj.transform().root()->object();
  if (root->scene_ == keepAlive_.get()) return;
  if (!root->scene_ || root->scene_->dormant()) {
    Log::warning("dontDestroyOnLoad: '" + root->name + "' is not in a live scene");
    return;
  }
  root->dontDestroyOnLoad_ = true;
  // Detaching hands over ownership, and self keeps the tree alive until the keep-alive scene holds
  // it.
  auto self = root->transform_.detach();
  keepAlive_->roots_.push_back(std::move(self));
  root->transform_.setScene(keepAlive_.get());
}

SceneObject* Engine::find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (active_)
    if (SceneObject* o = active_->find(path)) return o;
  return keepAlive_->find(path);
}

SceneObject* Engine::findByName(std::string_view name) const {
  if (active_)
    if (SceneObject* o = active_->findByName(name)) return o;
  return keepAlive_->findByName(name);
}

// ---- objects ----

namespace {
// Copies one object and then its children, depth first. Every original is paired with its copy in
// ctx, so that references can be redirected once the whole tree exists; a component may refer to a
// child that has not been copied yet.
SceneObject* copyTree(const SceneObject& src, Scene& scene, Transform* parent, CloneContext& ctx) {
  SceneObject* obj = parent ? parent->object().createChild(src.name) : scene.createObject(src.name);
  obj->tag = src.tag;
  obj->layer = src.layer;
  ctx.map(&src, obj);
  Transform& t = obj->transform();
  t.setLocalPosition(src.transform().localPosition());
  t.setLocalRotation(src.transform().localRotation());
  t.setLocalScale(src.transform().localScale());
  if (!src.activeSelf()) obj->setActive(false);
  for (auto& c : src.components()) {
    auto copy = c->clone();
    // The pair is recorded before the move below empties copy.
    ctx.map(c.get(), copy.get());
    obj->addComponent(std::move(copy));
  }
  for (int i = 0; i < src.transform().childCount(); ++i)
    copyTree(src.transform().child(i)->object(), scene, &t, ctx);
  return obj;
}
}  // namespace

// Without a parent the copy goes to the active scene, or to the keep-alive scene when none is
// active.
SceneObject* Engine::instantiate(const SceneObject& original, Transform* parent) {
  Scene* scene = parent ? parent->object().scene() : active_.get();
  if (!scene) scene = keepAlive_.get();
  ++building_;
  CloneContext ctx;
  // The outer context is put back afterwards, so a clone that itself instantiates something does
  // not lose its caller's context.
  CloneContext* outer = CloneContext::current;
  CloneContext::current = &ctx;
  SceneObject* copy = copyTree(original, *scene, parent, ctx);
  CloneContext::current = outer;
  ctx.apply();
  --building_;
  // The count was lowered just above, so this tests whether an outer build is still going on. If
  // so, that outer caller does the waking.
  if (!copy->scene()->dormant() && !buildingScene()) wake(*copy);
  return copy;
}

SceneObject* Engine::instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                 Transform* parent) {
  // Holding the count up makes the inner call skip its wake, so onCreate and onEnable already see
  // the final position and rotation.
  ++building_;
  SceneObject* copy = instantiate(original, parent);
  copy->transform().setPosition(position);
  copy->transform().setRotation(rotation);
  --building_;
  if (!copy->scene()->dormant() && !buildingScene()) wake(*copy);
  return copy;
}

void Engine::destroy(SceneObject* obj, float delay) {
  if (!obj) return;
  // An immediate destroy marks the object at once, so wake() refuses it during the rest of the
  // frame.
  if (delay <= 0) obj->destroying_ = true;
  // Minus infinity is due at whatever time the queue is processed. A delay of 2 asked for at time
  // 5 is due at 7.
  destroys_.push_back({Ref<Object>(obj), delay <= 0 ? -std::numeric_limits<double>::infinity()
                                                    : clock_.time + delay});
}

void Engine::destroy(Component* c, float delay) {
  if (!c) return;
  destroys_.push_back({Ref<Object>(c), delay <= 0 ? -std::numeric_limits<double>::infinity()
                                                  : clock_.time + delay});
}

// Runs the closing hooks for a tree without freeing it, an object's own components before its
// children. The destroyed flag is set before any hook, so a hook that leads back here does not get
// a second onDestroy. Hooks are paired: onDisable needs an earlier onEnable, and onDestroy an
// earlier onCreate.
void Engine::teardown(SceneObject& obj) {
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    if (c.destroyed_) continue;
    c.destroyed_ = true;
    stopRoutines(c);
    if (c.enableCalled_) {
      c.enableCalled_ = false;
      callHook(c, "onDisable", [&] { c.onDisable(); });
    }
    if (c.created_) callHook(c, "onDestroy", [&] { c.onDestroy(); });
    forget(c);
  }
  for (size_t i = 0; i < obj.transform_.children_.size(); ++i) teardown(*obj.transform_.children_[i]);
}

void Engine::teardownScene(Scene& scene) {
  // Hooks may move roots between scenes, so walk a snapshot.
  std::vector<Ref<SceneObject>> roots;
  for (auto& r : scene.roots_) roots.emplace_back(r.get());
  for (auto& r : roots)
    if (r && r->scene() == &scene) teardown(*r);
}

// The hooks run while the tree is still linked together; after that detach() gives up ownership
// and the memory is released.
void Engine::destroyNow(SceneObject& obj) {
  teardown(obj);
  auto owned = obj.transform_.detach();
  owned.reset();
}

// Follows the same order as teardown() for a single component, then frees it by erasing it from
// its owner. After the erase c is dangling, hence the immediate break.
void Engine::destroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  stopRoutines(c);
  if (c.enableCalled_) {
    c.enableCalled_ = false;
    callHook(c, "onDisable", [&] { c.onDisable(); });
  }
  if (c.created_) callHook(c, "onDestroy", [&] { c.onDestroy(); });
  forget(c);
  auto& owned = c.owner_->components_;
  for (size_t i = 0; i < owned.size(); ++i)
    if (owned[i].get() == &c) {
      owned.erase(owned.begin() + static_cast<long>(i));
      break;
    }
}

// Frees what is due and keeps the rest. An object queued twice is freed by its first entry; the
// second then has a null target and is dropped.
void Engine::processDestroys() {
  // Destroys asked for by onDestroy hooks run in the same pass.
  for (size_t i = 0; i < destroys_.size();) {
    PendingDestroy& d = destroys_[i];
    Object* target = d.target.get();
    if (!target) {
      destroys_.erase(destroys_.begin() + static_cast<long>(i));
      continue;
    }
    // The tolerance absorbs rounding: an entry due at 7 is taken when the clock reads 6.9999995.
    if (d.at > clock_.time + kTimeEpsilon) {
      ++i;
      continue;
    }
    // The entry leaves the queue before hooks run, because they may push new entries and move the
    // storage under d.
    destroys_.erase(destroys_.begin() + static_cast<long>(i));
    if (auto* obj = dynamic_cast<SceneObject*>(target))
      destroyNow(*obj);
    else if (auto* c = dynamic_cast<Component*>(target))
      destroyComponentNow(*c);
    // Hooks may have added or invalidated entries, so the scan starts over.
    i = 0;
  }
}

// ---- lifecycle ----

void Engine::hookFailed(const Component& c, const char* hook) {
  std::string what = "unknown error";
  try {
    // Rethrows the exception being handled in order to learn its type. With none in flight this
    // would end the program.
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::string where = c.owner_ ? c.object().transform().path() : std::string("?");
  Log::error(std::string(c.typeName()) + "." + hook + " on '" + where + "' failed: " + what);
}

// The component remembers its own index, so leaving a list later needs no search.
void Engine::listAdd(EngineList l, Component& c) {
  ComponentList& L = list(l);
  c.slots_[static_cast<size_t>(l)] = static_cast<uint32_t>(L.items.size());
  L.items.push_back(&c);
}

// Checks the entry as well as the range, so a stale slot number is not mistaken for membership.
bool Engine::listed(EngineList l, const Component& c) const {
  const ComponentList& L = lists_[static_cast<size_t>(l)];
  uint32_t slot = c.slots_[static_cast<size_t>(l)];
  return slot < L.items.size() && L.items[slot] == &c;
}

void Engine::listRemove(EngineList l, Component& c) {
  if (listed(l, c)) {
    ComponentList& L = list(l);
    // Leaves a hole instead of erasing, since callPhase() or runStarts() may be walking this list
    // by index.
    L.items[c.slots_[static_cast<size_t>(l)]] = nullptr;
    ++L.holes;
  }
  c.slots_[static_cast<size_t>(l)] = Component::kNoSlot;
}

void Engine::forget(Component& c) {
  for (size_t l = 0; l < static_cast<size_t>(EngineList::Count); ++l) listRemove(static_cast<EngineList>(l), c);
}

void Engine::componentAdded(Component& c) {
  listAdd(EngineList::All, c);
  if (!c.started_) listAdd(EngineList::Starting, c);
  const FrameHooks hooks = c.frameHooks();
  for (EngineList l : {EngineList::PhysicsStep, EngineList::Frame, EngineList::LateFrame, EngineList::InterfacePass})
    if (hooks & frameHookBit(l)) listAdd(l, c);
}

// The membership test prevents a second entry, which would overwrite the remembered slot and
// strand the first one.
void Engine::adopt(SceneObject& obj) {
  for (auto& c : obj.components_)
    if (!c->destroyed_ && !listed(EngineList::All, *c)) componentAdded(*c);
  for (auto& child : obj.transform_.children_) adopt(*child);
}

void Engine::componentGone(Component& c) {
  // Reads the pointer directly, because get() would create an engine just to forget a component.
  Engine* e = g_engine;
  if (!e) return;
  e->forget(c);
  // Nothing may resume into a component that no longer exists.
  std::vector<uint64_t> ids;
  for (auto& r : e->routines_)
    if (r->owner == &c) {
      r->owner = nullptr;
      ids.push_back(r->id);
    }
  // Stopping a routine edits routines_, so the ids were gathered first.
  for (uint64_t id : ids) e->stopRoutine({id});
}

// Gives each component onCreate once and, if it is enabled, onEnable, then goes down to the
// children. The caller must have set the object's own activeInHierarchy_. Any hook may destroy or
// deactivate the object, so both are tested again after each call, with self checked before obj is
// touched.
void Engine::wake(SceneObject& obj) {
  if (!obj.activeInHierarchy_ || obj.destroying_) return;
  Ref<SceneObject> self(&obj);
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (c->destroyed_) continue;
    Ref<Component> alive(c);
    if (!c->created_) {
      // Set before the hook, so a wake caused by onCreate itself does not call it again.
      c->created_ = true;
      callHook(*c, "onCreate", [c] { c->onCreate(); });
    }
    if (!self || !obj.activeInHierarchy_) return;
    if (alive && c->enabled_ && !c->enableCalled_ && !c->destroyed_) {
      c->enableCalled_ = true;
      callHook(*c, "onEnable", [c] { c->onEnable(); });
    }
    if (!self || !obj.activeInHierarchy_) return;
  }
  for (size_t i = 0; i < obj.transform_.children_.size(); ++i) {
    SceneObject& child = *obj.transform_.children_[i];
    // The parent is known to be active here, so the child's own switch decides.
    child.activeInHierarchy_ = child.activeSelf_;
    wake(child);
  }
}

// Handles this object's components only and does not go down to the children.
void Engine::objectDeactivated(SceneObject& obj) {
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    stopRoutines(c);
    if (c.enableCalled_) {
      c.enableCalled_ = false;
      callHook(c, "onDisable", [&] { c.onDisable(); });
    }
  }
}

void Engine::forEachLiveComponent(const std::function<void(Component&)>& fn) const {
  const std::vector<Component*>& all = lists_[static_cast<size_t>(EngineList::All)].items;
  // The bound is read again on each turn, so components added by fn are visited too, unlike in
  // callPhase().
  for (size_t i = 0; i < all.size(); ++i)
    if (Component* c = all[i]; c && !c->destroyed_) fn(*c);
}

void Engine::callPhase(EngineList l, void (Component::*hook)(), const char* hookName) {
  ComponentList& L = list(l);
  // Components added by the hooks of this pass wait for the next one.
  const size_t n = L.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = L.items[i];
    // A component takes part once onStart has been called, and while it is enabled on an active
    // object.
    if (!c || c->destroyed_ || !c->started_ || !c->enableCalled_ || !c->owner_->activeInHierarchy_) continue;
    try {
      (c->*hook)();
    } catch (...) {
      hookFailed(*c, hookName);
    }
  }
}

// Slides entries left and rewrites their slots: A, hole, B, hole, C becomes A, B, C with slots 0,
// 1, 2. Must not run while a list is being walked, as indices shift.
void Engine::compactLists() {
  for (size_t l = 0; l < static_cast<size_t>(EngineList::Count); ++l) {
    ComponentList& L = lists_[l];
    if (L.holes == 0) continue;
    size_t w = 0;
    for (size_t r = 0; r < L.items.size(); ++r)
      if (Component* c = L.items[r]) {
        c->slots_[l] = static_cast<uint32_t>(w);
        L.items[w++] = c;
      }
    L.items.resize(w);
    L.holes = 0;
  }
}

void Engine::addSubsystem(Subsystem* s) {
  if (!s || std::find(subsystems_.begin(), subsystems_.end(), s) != subsystems_.end()) return;
  // Upper bound places equals after those already present, which gives joining order within a
  // kind. With 300 and 500 present, 400 goes between them. The engine stores bare pointers, so a
  // subsystem must be removed before it dies.
  auto at = std::upper_bound(subsystems_.begin(), subsystems_.end(), s,
                             [](const Subsystem* a, const Subsystem* b) { return a->order() < b->order(); });
  subsystems_.insert(at, s);
}
void Engine::removeSubsystem(Subsystem* s) {
  subsystems_.erase(std::remove(subsystems_.begin(), subsystems_.end(), s), subsystems_.end());
}

// ---- frame ----


void Engine::runStarts() {
  ComponentList& starting = list(EngineList::Starting);
  // Components added by an onStart wait for the next call.
  const size_t n = starting.items.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = starting.items[i];
    if (!c) continue;
    if (c->destroyed_ || c->started_) {
      listRemove(EngineList::Starting, *c);
      continue;
    }
    // Disabled components and inactive objects stay in the list until they wake.
    if (!c->created_ || !c->enableCalled_ || !c->owner_->activeInHierarchy_) continue;
    // Both the flag and the list are settled before the hook, which may destroy the component.
    c->started_ = true;
    listRemove(EngineList::Starting, *c);
    callHook(*c, "onStart", [c] { c->onStart(); });
  }
}

void Engine::frame(float realDelta) {
  if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
  // A zero, negative or non-finite scale pauses scaled time; the frame still runs and real time
  // still advances.
  float scale = std::isfinite(clock_.timeScale) && clock_.timeScale > 0 ? clock_.timeScale : 0.0f;
  clock_.frameCount++;
  clock_.unscaledDeltaTime = realDelta;
  clock_.realtimeSinceStartup += realDelta;
  clock_.deltaTime = realDelta * scale;
  clock_.time += clock_.deltaTime;

  advanceAsyncLoads();
  if (pendingLoad_ >= 0) {
    int index = pendingLoad_;
    // Cleared before loading, so a load requested by a hook or builder stays queued for the next
    // frame.
    pendingLoad_ = -1;
    performLoad(builders_[index].first, index);
  }

  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->beginFrame();

  physicsAccumulator_ += clock_.deltaTime;
  float frameDelta = clock_.deltaTime;
  int steps = 0;
  // Time left over carries to the next frame: with a step of 0.02, a delta of 0.05 gives two steps
  // and keeps 0.01. The tolerance stops rounding from delaying a step that is due.
  while (physicsAccumulator_ + kTimeEpsilon >= clock_.fixedDeltaTime && clock_.fixedDeltaTime > 0) {
    if (steps == kMaxPhysicsStepsPerFrame) {
      physicsAccumulator_ = 0;  // too far behind: drop the backlog rather than spiral
      break;
    }
    clock_.inPhysicsStep = true;
    // Hooks reading deltaTime during a step get the fixed step; the frame's own value returns
    // after the loop.
    clock_.deltaTime = clock_.fixedDeltaTime;
    clock_.fixedTime += clock_.fixedDeltaTime;
    clock_.physicsStepCount++;
    runStarts();
    callPhase(EngineList::PhysicsStep, &Component::onPhysicsStep, "onPhysicsStep");
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->physicsStep(clock_.fixedDeltaTime);
    resumeRoutines(RoutineWait::Kind::PhysicsStep);
    clock_.inPhysicsStep = false;
    physicsAccumulator_ -= clock_.fixedDeltaTime;
    ++steps;
  }
  clock_.deltaTime = frameDelta;

  runStarts();
  callPhase(EngineList::Frame, &Component::onFrame, "onFrame");
  resumeRoutines(RoutineWait::Kind::NextFrame);
  callPhase(EngineList::LateFrame, &Component::onLateFrame, "onLateFrame");
  callPhase(EngineList::InterfacePass, &Component::onInterfacePass, "onInterfacePass");
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->interfacePass();
  processDestroys();
  // Comes after the destroys, which leave holes of their own.
  compactLists();
  for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->endFrame();
  Input::get().endFrame();
}

// ---- routines ----

RoutineHandle Engine::startRoutine(Component& owner, Routine routine, std::string name) {
  // From here the engine owns the coroutine, so the refusal below has to destroy it.
  Routine::Handle h = routine.release();
  if (!h) return {};
  if (!owner.owner_ || !owner.object().activeInHierarchy() || owner.destroyed_ ||
      (owner.object().scene() && owner.object().scene()->dormant())) {
    Log::warning(std::string("routine not started: ") + owner.typeName() + " on '" +
                 (owner.owner_ ? owner.object().name : std::string("?")) + "' is inactive");
    h.destroy();
    return {};
  }
  auto state = std::make_unique<RoutineState>();
  state->id = nextRoutineId_++;
  state->name = std::move(name);
  state->owner = &owner;
  state->ownerLife = owner.life();
  state->handle = h;
  RoutineState& r = *state;
  routines_.push_back(std::move(state));
  // Copied because resume() may finish the routine and free its state. The first stretch of the
  // body runs inside this call, so the returned handle may already be over.
  uint64_t id = r.id;
  resume(r);
  return {id};
}

// Runs the coroutine to its next suspension, and finishes it if it ended or was stopped meanwhile.
// The state may be freed on return.
void Engine::resume(RoutineState& r) {
  RoutineState* outer = g_currentRoutine;
  g_currentRoutine = &r;
  r.running = true;
  r.handle.resume();
  r.running = false;
  g_currentRoutine = outer;
  if (r.stopped || r.handle.done()) finishRoutine(r);
}

// Destroys the coroutine and removes its state. It must not be running. A normal end resumes a
// waiting parent; a stopped routine does not.
void Engine::finishRoutine(RoutineState& r) {
  uint64_t id = r.id;
  bool completed = !r.stopped;
  // A routine that ends while waiting on a nested one takes the nested one with it.
  uint64_t child = 0;
  // The wait lives in the coroutine frame, so the child id is read before the frame is destroyed.
  if (r.handle && !r.handle.done() && r.handle.promise().wait.kind == RoutineWait::Kind::Child)
    child = r.handle.promise().wait.child;
  if (r.handle) r.handle.destroy();
  r.handle = {};
  r.stopped = true;
  auto it = std::find_if(routines_.begin(), routines_.end(), [&](auto& p) { return p.get() == &r; });
  std::unique_ptr<RoutineState> dead;
  if (it != routines_.end()) {
    // Moved out first, so the state is released after the list is consistent again.
    dead = std::move(*it);
    routines_.erase(it);
  }
  if (child) stopRoutine({child});
  if (!completed) return;
  // A parent waiting on this routine goes on at once.
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& p = *routines_[i];
    if (p.stopped || p.running || p.handle.promise().wait.kind != RoutineWait::Kind::Child ||
        p.handle.promise().wait.child != id)
      continue;
    p.handle.promise().wait = {};
    resume(p);
    // The resume may have changed the list, so the loop cannot go on.
    break;
  }
}

// Returning false lets the parent continue without suspending. The child shares its parent's owner
// and name, so stopping by either reaches both.
bool Routine::ChildAwaiter::await_suspend(Routine::Handle parent) {
  Engine::RoutineState* cur = g_currentRoutine;
  if (!cur || !cur->owner || cur->stopped) return false;
  Component* owner = cur->owner;
  RoutineHandle childId = engine().startRoutine(*owner, std::move(child), cur->name);
  // A child that ends inside startRoutine() finds its parent still marked running and does not
  // resume it, so the parent must not suspend here.
  if (!engine().isRunning(childId)) return false;  // finished at once
  RoutineWait w(RoutineWait::Kind::Child);
  w.child = childId.id;
  parent.promise().wait = std::move(w);
  return true;
}

void Engine::stopRoutine(RoutineHandle h) {
  for (auto& r : routines_)
    if (r->id == h.id && !r->stopped) {
      r->stopped = true;
      // A running routine is only marked, and resume() finishes it later.
      if (!r->running) finishRoutine(*r);
      return;
    }
}

// A null name matches every routine of the owner.
void Engine::stopRoutines(const Component& owner, const std::string* name) {
  std::vector<uint64_t> ids;
  for (auto& r : routines_)
    if (r->owner == &owner && !r->stopped && (!name || r->name == *name)) ids.push_back(r->id);
  for (uint64_t id : ids) stopRoutine({id});
}

// Ids start at 1, so a handle with id 0 matches nothing.
bool Engine::isRunning(RoutineHandle h) const {
  for (auto& r : routines_)
    if (r->id == h.id) return !r->stopped;
  return false;
}

size_t Engine::routineCount() const {
  size_t n = 0;
  for (auto& r : routines_) n += !r->stopped;
  return n;
}

// Works from a snapshot of ids: routines started during the pass wait for a later one, and those
// ended meanwhile are skipped.
void Engine::resumeRoutines(RoutineWait::Kind phase) {
  std::vector<uint64_t> ids;
  ids.reserve(routines_.size());
  for (auto& r : routines_) ids.push_back(r->id);
  for (uint64_t id : ids) {
    // The list stays in id order: new routines go to the end and removals keep the order.
    auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                               [](const std::unique_ptr<RoutineState>& p, uint64_t v) { return p->id < v; });
    if (it == routines_.end() || (*it)->id != id) continue;
    RoutineState& r = **it;
    if (r.stopped || r.running || !r.owner || !r.ownerLife->target) continue;
    RoutineWait& w = r.handle.promise().wait;
    bool ready = false;
    if (phase == RoutineWait::Kind::PhysicsStep) {
      // A wait stamped with step 5 is not ready while the count is 5, but is at 6, so a routine
      // cannot be resumed twice in one step. Frames work the same way below.
      ready = w.kind == RoutineWait::Kind::PhysicsStep && w.step < clock_.physicsStepCount;
    } else if (w.frame < clock_.frameCount) {
      switch (w.kind) {
        case RoutineWait::Kind::NextFrame: ready = true; break;
        case RoutineWait::Kind::Seconds: ready = clock_.time + kTimeEpsilon >= w.until; break;
        case RoutineWait::Kind::RealSeconds: ready = clock_.realtimeSinceStartup + kTimeEpsilon >= w.until; break;
        case RoutineWait::Kind::Until:
          try {
            ready = w.predicate && w.predicate();
          } catch (const std::exception& e) {
            Log::error(std::string("routine failed: ") + e.what());
            stopRoutine({r.id});
            continue;
          } catch (...) {
            Log::error("routine failed");
            stopRoutine({r.id});
            continue;
          }
          break;
        // Child waits end in finishRoutine(), and physics waits in the other pass.
        default: break;
      }
    }
    if (ready) {
      // Cleared before resuming, because the coroutine stores its next wait here and may even end,
      // taking w with it.
      w = {};
      resume(r);
    }
  }
}

}  // namespace tx
