/*
 * Holds one navigation mesh per scene and steps the agents that walk on it. A NavWorld swaps its
 * mesh only after a new one has been built, directly or through the cache. The process-wide
 * NavMeshSystem keeps raw pointers to registered agents and runs them through four phases in each
 * physics step, once attach() has joined it to the engine.
 */
#include "engine/nav/NavWorld.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshCache.h"

namespace tx {

namespace {
// A plain bool has no destructor, so it can still be read at exit after the system itself is
// destroyed.
bool g_systemGone = false;
}

NavWorld::NavWorld(Scene& scene) : scene_(&scene) {}
NavWorld::~NavWorld() = default;

NavWorld* NavWorld::active() {
  Engine* e = Engine::existing();
  if (!e || !e->activeScene()) return nullptr;
  return &e->activeScene()->extension<NavWorld>();
}

bool NavWorld::build(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
                     const NavMeshBuildSettings& settings, std::string_view cacheName) {
  std::unique_ptr<NavMesh> built = cacheName.empty() ? NavMesh::build(vertices, indices, settings)
                                                     : NavMeshCache::build(cacheName, vertices, indices, settings);
  if (!built) {
    if (mesh_) Log::warning("scene '" + scene_->name() + "' keeps its previous navigation mesh");
    return false;
  }
  mesh_ = std::move(built);
  return true;
}

void NavWorld::setMesh(std::unique_ptr<NavMesh> mesh) { mesh_ = std::move(mesh); }

// ---- system ----

NavMeshSystem& NavMeshSystem::get() {
  static NavMeshSystem instance;
  return instance;
}

bool NavMeshSystem::alive() { return !g_systemGone; }

NavMeshSystem::~NavMeshSystem() { g_systemGone = true; }

void NavMeshSystem::attach() { engine().addSubsystem(this); }

void NavMeshSystem::physicsStep(float dt) { step(dt); }

void NavMeshSystem::step(float dt) {
  if (agents_.empty()) return;
  // Phases over all agents, so that every agent plans against the others' state of the same step:
  // follow the objects and steer, choose velocities, part overlapping agents, move.
  const std::vector<NavAgent*> agents = agents_;
  // The loops run over a copy of the list, so an agent registered during the step first moves in
  // the next one.
  for (NavAgent* a : agents) a->stepSense(dt);
  for (NavAgent* a : agents) a->stepPlan(dt, agents);
  for (NavAgent* a : agents) a->stepSeparate(agents);
  for (NavAgent* a : agents) a->stepCommit(dt);
}

void NavMeshSystem::registerAgent(NavAgent& agent) {
  // Registering twice has no effect: a second entry would step the agent twice.
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void NavMeshSystem::unregisterAgent(NavAgent& agent) {
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

}  // namespace tx
