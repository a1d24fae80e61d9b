#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"

namespace tx {

class NavAgent;

// The navigation mesh of one scene. A race scene builds it from its road surface:
//   scene.extension<NavWorld>().build(vertices, indices, settings);
// Agents of the scene's objects follow it; a rebuild re-places them on the new mesh.
class NavWorld : public SceneExtension {
 public:
  explicit NavWorld(Scene& scene);
  ~NavWorld() override;
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // The active scene's world (created on first use); nullptr with no active scene.
  static NavWorld* active();

  Scene& scene() const { return *scene_; }

  // Builds the mesh. On failure (logged) the mesh the scene had stays, and false is returned. With a
  // cache name, the tiles come from (and go to) that name's file in NavMeshCache.
  bool build(std::span<const Vec3> vertices, std::span<const uint32_t> indices,
             const NavMeshBuildSettings& settings = {}, std::string_view cacheName = {});
  // Takes a mesh built elsewhere; null clears.
  void setMesh(std::unique_ptr<NavMesh> mesh);
  void clear() { setMesh(nullptr); }
  NavMesh* mesh() const { return mesh_.get(); }

  // An agent is placed on the mesh, and counts as on it, while the mesh lies within this box
  // around its object (half extents). Wide enough for a car that runs onto the verge.
  Vec3 placementExtents = NavMesh::kDefaultExtents;
  // A destination is snapped to the mesh within this box.
  Vec3 destinationExtents{8.0f, 4.0f, 8.0f};

 private:
  Scene* scene_;
  std::unique_ptr<NavMesh> mesh_;
};

// Moves every enabled agent once per fixed physics step, in the order they were enabled.
// The physics step is where the cars that use the agents move: an agent that follows its car sees
// the car's pose of the same step, its desired velocity is ready for the next step's driving code,
// and the result does not depend on the frame rate. With time scale 0 the agents stand still.
// Process-wide; it joins the running engine's frame by itself when an agent is enabled there.
class NavMeshSystem : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Navigation; }
  static NavMeshSystem& get();
  // False once the process-wide system is gone at exit.
  static bool alive();

  NavMeshSystem() = default;
  ~NavMeshSystem() override;
  NavMeshSystem(const NavMeshSystem&) = delete;
  NavMeshSystem& operator=(const NavMeshSystem&) = delete;

  // Joins the running engine's frame (idempotent).
  void attach();

  void physicsStep(float dt) override;
  // One step of every agent.
  void step(float dt);

  void registerAgent(NavAgent& agent);
  void unregisterAgent(NavAgent& agent);
  const std::vector<NavAgent*>& agents() const { return agents_; }

 private:
  std::vector<NavAgent*> agents_;
};

}  // namespace tx
