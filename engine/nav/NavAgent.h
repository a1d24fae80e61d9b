#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/nav/NavMesh.h"

namespace tx {

class NavMesh;
class NavWorld;

// Follows a path over its scene's navigation mesh (NavWorld) towards a destination.
//
// With updatePosition the agent moves its object itself: it accelerates towards the desired
// velocity, avoids other agents and the mesh edges, and keeps the object on the mesh. Without it
// the object is moved by something else (a car driven by physics) and the agent's simulated
// position follows the object every step, sliding along the mesh; the mover reads
// desiredVelocity() to know where to go. updateRotation turns the object to face where it moves.
//
// An agent is on the mesh while the mesh lies within the world's placement box around the object.
// Off it, the agent keeps its last desired velocity and takes no new destination.
// Stepped by NavMeshSystem in the physics step; see there.
class NavAgent : public Component {
  TX_COMPONENT(NavAgent)

 public:
  NavAgent() = default;
  // A copy (a template instantiated) takes the settings and starts without a path.
  NavAgent(const NavAgent& other) = default;
  ~NavAgent() override;

  float radius = 0.5f;
  float height = 2.0f;
  float speed = 3.5f;            // metres per second, the desired velocity's length on the way
  float angularSpeed = 120.0f;   // degrees per second, for updateRotation
  float acceleration = 8.0f;     // metres per second squared; also sets the braking before the end
  int avoidancePriority = 50;    // 0 most important; an agent gives way only to agents of its own or a lower number
  float stoppingDistance = 0.0f; // the desired velocity is zero this close to the end of the path
  bool autoBraking = true;       // slow down on the last stretch so as to stop at the end
  bool obstacleAvoidance = true; // self-moving agents steer round each other and the mesh edges
  bool updatePosition = true;
  bool updateRotation = true;

  // Plans a path from the agent's position to the mesh point nearest `point`. True when a path was
  // found (possibly partial: to the reachable point nearest the destination). False, with one
  // warning, when the agent is off the mesh or the point is not near it.
  bool setDestination(const Vec3& point);
  // The requested destination (the last accepted one).
  Vec3 destination() const;
  // Forgets the destination and the path; the desired velocity drops to zero.
  void resetPath();
  bool hasPath() const;
  NavPathStatus pathStatus() const;
  bool isOnNavMesh() const;

  // World velocity along the path towards the next corner, `speed` long, slowing near the end;
  // zero once the agent is within stoppingDistance of the end or has no path.
  Vec3 desiredVelocity() const;
  // The agent's velocity: its own when it moves itself, the object's measured one otherwise.
  Vec3 velocity() const;
  // The simulated position on the mesh.
  Vec3 nextPosition() const;
  // The next corner of the path (the agent's position without a path).
  Vec3 steeringTarget() const;
  // Along the path to its end; infinity without a path.
  float remainingDistance() const;
  // The whole straightened path from the agent's position to the end; empty without a path.
  std::vector<Vec3> pathCorners() const;
  // Moves the agent to the mesh point nearest `position` and its object with it (to that mesh point
  // when the agent moves itself, to `position` as given when it follows its object); a path it had
  // is planned again from there. False (logged), and nothing moves, when no mesh is near.
  bool warp(const Vec3& position);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void describe(nlohmann::json& out) const override;

  // The system's step, in phases run over all agents in turn (see NavMeshSystem::step).
  void stepSense(float dt);
  void stepPlan(float dt, const std::vector<NavAgent*>& agents);
  void stepSeparate(const std::vector<NavAgent*>& agents);
  void stepCommit(float dt);

  struct State;

 private:
  // Owns the run-time state; copying makes a fresh one.
  struct StateHolder {
    std::unique_ptr<State> p;
    StateHolder();
    StateHolder(const StateHolder&);
    StateHolder& operator=(const StateHolder&) = delete;
    ~StateHolder();
  };

  NavWorld* world() const;
  // The mesh the agent is placed on, when it is still the scene's mesh.
  NavMesh* placedMesh() const;
  // Follows the object to its position; nothing to do when it has not moved since the last call.
  void sync(NavWorld* world, const Vec3& objectPosition);
  void follow(NavWorld* world, const Vec3& objectPosition);
  bool place(NavWorld& world, const Vec3& position);
  bool replan(NavWorld& world);
  void steer(NavWorld& world);
  Vec3 avoid(NavWorld& world, const std::vector<NavAgent*>& agents);
  void warnOnce(const std::string& what);

  State& st() const { return *state_.p; }

  StateHolder state_;
};

}  // namespace tx
