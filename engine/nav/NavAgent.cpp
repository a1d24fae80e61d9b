/*
 * Moves agents over a Detour navigation mesh, or only steers objects that other code drives. A
 * path corridor ties the agent's simulated position to its destination; follow keeps the near end
 * under the object, replan rebuilds the way, and steer turns the next corners into a desired
 * velocity. A system step goes through stepSense, stepPlan, stepSeparate and stepCommit in that
 * order: the first sets the world pointer and the last clears it, and between them npos carries
 * the planned place. Agents read each other's state, so each pass should finish for all agents
 * before the next begins.
 */
#include "engine/nav/NavAgent.h"

#include <DetourCommon.h>
#include <DetourLocalBoundary.h>
#include <DetourObstacleAvoidance.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshImpl.h"
#include "engine/nav/NavWorld.h"

namespace tx {

namespace {

// Steering looks only this many corners ahead, so it sees the end of the path only when that is
// among them.
constexpr int kMaxCorners = 4;
// An object that moved less than this since the agent last followed it is where the agent left it.
constexpr float kResyncDistance = 1e-3f;
// Sizes the shared avoidance query and also caps the neighbour list in avoid, so the two stay in
// step.
constexpr int kMaxNeighbours = 6;
constexpr int kMaxBoundarySegments = 8;
// Closer than this to the end counts as there.
constexpr float kArriveDistance = 0.05f;
// A destination that moved less than this slides the path's end instead of a new search.
constexpr float kRetargetDistance = 8.0f;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Height is left out; callers that care about it compare y themselves.
float flatDistanceSq(const Vec3& a, const Vec3& b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}
std::string point(const Vec3& p) { return fmt::format("({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z); }

// One query, made on first use and kept for the life of the process, serves all agents. It holds a
// single set of obstacles, so avoid must reset it first and two calls must not overlap.
dtObstacleAvoidanceQuery& avoidanceQuery() {
  static dtObstacleAvoidanceQuery* query = [] {
    auto* q = dtAllocObstacleAvoidanceQuery();
    q->init(kMaxNeighbours, kMaxBoundarySegments);
    return q;
  }();
  return *query;
}

dtObstacleAvoidanceParams avoidanceParams() {
  dtObstacleAvoidanceParams p;
  p.velBias = 0.5f;
  p.weightDesVel = 2.0f;
  p.weightCurVel = 0.75f;
  p.weightSide = 0.75f;
  p.weightToi = 2.5f;
  p.horizTime = 2.5f;
  p.gridSize = 33;
  p.adaptiveDivs = 7;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 5;
  return p;
}

}  // namespace

// The corridor holds polygon references that mean something only on the mesh whose serial is
// recorded here. Check placed and meshSerial before using it, as placedMesh does.
struct NavAgent::State {
  dtPathCorridor corridor;
  dtLocalBoundary boundary;
  std::vector<dtPolyRef> scratch;

  uint64_t meshSerial = 0;  // the mesh the corridor lives on
  bool placed = false;      // the corridor holds a position on that mesh
  bool onMesh = false;      // and the object is near it
  bool hasDestination = false;
  bool hasPath = false;
  NavPathStatus status = NavPathStatus::Invalid;
  Vec3 destination;  // as asked
  Vec3 target;       // on the mesh

  Vec3 pos;  // simulated position, on the mesh
  Vec3 velocity;
  Vec3 desiredVelocity;
  Vec3 npos;  // where a self-moving agent goes this step
  Vec3 corners[kMaxCorners];
  unsigned char cornerFlags[kMaxCorners] = {};
  int ncorners = 0;

  Vec3 lastObjectPos;
  bool haveLastObjectPos = false;
  Vec3 syncedPos;       // the object position the corridor last followed
  bool synced = false;  // and nothing moved the agent since
  Vec3 boundaryCenter;
  bool boundaryValid = false;
  NavWorld* stepWorld = nullptr;  // valid during one system step only
  std::string lastWarning;

  // The corridor's path buffer must exist before anything resets or moves it.
  State() { corridor.init(NavMesh::Impl::kMaxPathPolys); }
};

NavAgent::StateHolder::StateHolder() : p(std::make_unique<State>()) {}
// A copy starts with fresh state instead of sharing or cloning the corridor: it is unplaced and
// has no destination.
NavAgent::StateHolder::StateHolder(const StateHolder&) : StateHolder() {}
// Defined here because unique_ptr needs the complete State to destroy it.
NavAgent::StateHolder::~StateHolder() = default;

NavAgent::~NavAgent() {
  // At shutdown the system may be gone before the last agent.
  if (NavMeshSystem::alive()) NavMeshSystem::get().unregisterAgent(*this);
}

// ---- placement ----

NavWorld* NavAgent::world() const {
  Scene* scene = object().scene();
  return scene ? scene->findExtension<NavWorld>() : nullptr;
}

// Null when the mesh now in the world is not the one the corridor was built on, even if the agent
// was placed before.
NavMesh* NavAgent::placedMesh() const {
  NavWorld* w = world();
  NavMesh* m = w ? w->mesh() : nullptr;
  return m && st().placed && m->serial() == st().meshSerial ? m : nullptr;
}

// Starts the corridor afresh at the mesh point nearest p. The old path goes, but a destination
// survives and is searched for again at once. With no mesh within the placement extents the agent
// ends up unplaced.
bool NavAgent::place(NavWorld& w, const Vec3& p) {
  State& s = st();
  NavMesh::Impl& im = w.mesh()->impl();
  Vec3 pt;
  dtPolyRef ref = im.nearest(p, w.placementExtents, &pt);
  s.meshSerial = w.mesh()->serial();
  s.boundaryValid = false;
  s.synced = false;
  if (!ref) {
    s.placed = s.onMesh = s.hasPath = false;
    return false;
  }
  s.corridor.reset(ref, fp(pt));
  s.pos = pt;
  s.placed = s.onMesh = true;
  s.hasPath = false;
  if (s.hasDestination) replan(w);
  return true;
}

// Follows the object at most once for each place it is in. setDestination and stepSense both call
// this, and the second call returns early if the object has moved less than a millimetre-sized
// 0.001 units on the same mesh.
void NavAgent::sync(NavWorld* w, const Vec3& p) {
  State& s = st();
  // The driving code asks for a destination in the step after the agent followed its car there.
  if (s.synced && s.placed && w && w->mesh() && s.meshSerial == w->mesh()->serial() &&
      (p - s.syncedPos).sqrLength() < kResyncDistance * kResyncDistance)
    return;
  follow(w, p);
  // Set only when following left the agent placed on the current mesh; otherwise the next call
  // tries again.
  s.synced = s.placed && w && w->mesh() && s.meshSerial == w->mesh()->serial();
  s.syncedPos = p;
}

// Moves the simulated position to where the object is, over the mesh surface.
void NavAgent::follow(NavWorld* w, const Vec3& p) {
  State& s = st();
  if (!w || !w->mesh() || !finite(p)) {
    s.placed = s.onMesh = s.hasPath = false;
    s.ncorners = 0;
    return;
  }
  if (!s.placed || s.meshSerial != w->mesh()->serial()) {
    place(*w, p);
    return;
  }
  NavMesh::Impl& im = w->mesh()->impl();
  // movePosition adds the polygons it crosses to the front of the corridor, so a higher count
  // afterwards means the agent left its planned way.
  const int before = s.corridor.getPathCount();
  if (!s.corridor.movePosition(fp(p), im.query, &im.filter)) {
    place(*w, p);
    return;
  }
  s.pos = fromDt(s.corridor.getPos());
  const Vec3 d = p - s.pos;
  const Vec3& ext = w->placementExtents;
  // The corridor position slides along the surface and stops at its borders, so it can lag behind
  // the object. The gap is tested per axis against the same extents used for placement.
  if (std::fabs(d.x) > ext.x || std::fabs(d.z) > ext.z || std::fabs(d.y) > ext.y) {
    // Left behind: the object jumped (put back on the track) or ran off the mesh.
    Vec3 pt;
    if (dtPolyRef ref = im.nearest(p, ext, &pt)) {
      s.corridor.reset(ref, fp(pt));
      s.pos = pt;
      s.onMesh = true;
      s.boundaryValid = false;
      s.hasPath = false;
      if (s.hasDestination) replan(*w);
    } else {
      // The path and corridor stay, so the agent can carry on if the object comes back near them.
      s.onMesh = false;
    }
    return;
  }
  s.onMesh = true;
  // Without this, a corridor with no path would grow with each polygon crossed.
  if (!s.hasPath)
    s.corridor.reset(s.corridor.getFirstPoly(), s.corridor.getPos());  // only the polygon it stands on
  else if (s.corridor.getPathCount() > before)
    replan(*w);  // stepped out of the corridor: the old way round may no longer be the short one
}

// Searches from the corridor's first polygon to the mesh point nearest the destination. On failure
// the corridor shrinks to the polygon underfoot, while hasDestination stays set so that stepSense
// can try again; setDestination clears it itself.
bool NavAgent::replan(NavWorld& w) {
  State& s = st();
  NavMesh::Impl& im = w.mesh()->impl();
  Vec3 target;
  dtPolyRef end = im.nearest(s.destination, w.destinationExtents, &target);
  bool partial = false;
  if (!end || !im.polyPath(s.corridor.getFirstPoly(), s.pos, end, target, s.scratch, partial)) {
    s.hasPath = false;
    s.status = NavPathStatus::Invalid;
    s.ncorners = 0;
    s.corridor.reset(s.corridor.getFirstPoly(), fp(s.pos));
    return false;
  }
  // A partial path stops in another polygon than the one asked for, so the target moves to the
  // closest point on that last polygon and the two agree.
  if (partial) im.query->closestPointOnPoly(s.scratch.back(), fp(target), fp(target), nullptr);
  s.corridor.setCorridor(fp(target), s.scratch.data(), static_cast<int>(s.scratch.size()));
  s.target = target;
  s.hasPath = true;
  s.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return true;
}

// Corners ahead and the desired velocity towards the first one.
void NavAgent::steer(NavWorld& w) {
  State& s = st();
  // Cleared first, so each early return below means standing still.
  s.ncorners = 0;
  s.desiredVelocity = {};
  if (!s.hasPath || !(speed > 0.0f)) return;
  NavMesh::Impl& im = w.mesh()->impl();
  float verts[kMaxCorners * 3];
  dtPolyRef polys[kMaxCorners];
  int n = s.corridor.findCorners(verts, s.cornerFlags, polys, kMaxCorners, im.query, &im.filter);
  if (n > 0) {
    // Cut the corridor short where the way ahead is in plain view; the corners change only with it.
    const int before = s.corridor.getPathCount();
    // The shortcut can replace polygons without changing their count, so the second polygon is
    // compared as well.
    const dtPolyRef second = before > 1 ? s.corridor.getPath()[1] : 0;
    // Aims at the second corner when there is one. The range is 30 radii but at least 10 units:
    // radius 2 looks 60 ahead, radius 0.2 looks 10.
    s.corridor.optimizePathVisibility(&verts[std::min(1, n - 1) * 3], std::max(30.0f * radius, 10.0f), im.query,
                                      &im.filter);
    if (s.corridor.getPathCount() != before || (before > 1 && s.corridor.getPath()[1] != second))
      n = s.corridor.findCorners(verts, s.cornerFlags, polys, kMaxCorners, im.query, &im.filter);
  }
  s.ncorners = n;
  for (int i = 0; i < n; ++i) s.corners[i] = fromDt(&verts[i * 3]);
  if (n == 0) return;

  // Without the end flag, run covers only the corners found and not the whole way, so neither
  // arrival nor braking may use it.
  const bool endAhead = (s.cornerFlags[n - 1] & DT_STRAIGHTPATH_END) != 0;
  float run = 0.0f;
  Vec3 from = s.pos;
  for (int i = 0; i < n; ++i) {
    run += Vec3::distance(from, s.corners[i]);
    from = s.corners[i];
  }
  // Arrived: the desired velocity stays zero, but the path is kept.
  if (endAhead && run <= std::max(stoppingDistance, 0.0f) + kArriveDistance) return;
  Vec3 dir = s.corners[0] - s.pos;
  float len = dir.length();
  if (len < 1e-5f) return;
  float v = speed;
  // Caps speed at what can still be braked off, from v² = 2ad: acceleration 8 with 4 units left
  // allows 8 units per second.
  if (endAhead && autoBraking && acceleration > 0.0f)
    v = std::min(v, std::sqrt(2.0f * acceleration * std::max(0.0f, run - std::max(stoppingDistance, 0.0f))));
  Vec3 desired = dir * (v / len);
  if (finite(desired)) s.desiredVelocity = desired;
}

// Drops a message equal to the last one, since a caller may ask every step. A successful
// setDestination clears the memory, so a later failure is logged again.
void NavAgent::warnOnce(const std::string& what) {
  State& s = st();
  if (s.lastWarning == what) return;
  s.lastWarning = what;
  Log::warning("NavAgent on '" + object().name + "': " + what);
}

// ---- interface ----

bool NavAgent::setDestination(const Vec3& p) {
  State& s = st();
  if (!finite(p)) {
    warnOnce("destination is not a finite point");
    return false;
  }
  NavWorld* w = world();
  // The caller may have moved the object since the last step, so the start of the path is brought
  // up to date first.
  sync(w, transform().position());
  if (!s.placed || !s.onMesh) {
    warnOnce("not on the navigation mesh; destination " + point(p) + " ignored");
    return false;
  }
  // Within 0.001 units of the present destination the path stands, which makes repeated calls
  // cheap.
  if (s.hasDestination && s.hasPath && (p - s.destination).sqrLength() < 1e-6f) return true;
  NavMesh::Impl& im = w->mesh()->impl();
  Vec3 target;
  // Tested before anything is stored, so a point off the mesh leaves the old destination and path
  // in force.
  if (!im.nearest(p, w->destinationExtents, &target)) {
    warnOnce("destination " + point(p) + " is not near the navigation mesh");
    return false;
  }
  const bool had = s.hasDestination && s.hasPath;
  s.destination = p;
  s.hasDestination = true;
  bool moved = false;
  if (had && Vec3::distance(target, s.target) < kRetargetDistance &&
      s.corridor.moveTargetPosition(fp(target), im.query, &im.filter)) {
    // A chased car moves a little each step: slide the end of the path after it.
    Vec3 got = fromDt(s.corridor.getTarget());
    // The slide can stop at a wall short of the target. It counts only within 0.1 units across the
    // ground and 0.5 in height; otherwise a full search follows.
    if (flatDistanceSq(got, target) < 0.01f && std::fabs(got.y - target.y) < 0.5f) {
      s.target = got;
      s.status = NavPathStatus::Complete;
      moved = true;
    }
  }
  if (!moved && !replan(*w)) {
    s.hasDestination = false;
    warnOnce("no path to " + point(p));
    return false;
  }
  s.lastWarning.clear();
  // Steering now lets the caller read desiredVelocity and steeringTarget without waiting for the
  // next step.
  steer(*w);
  return true;
}

Vec3 NavAgent::destination() const { return st().destination; }

// Drops the destination but keeps the placement. The velocity is left alone, so a self-moving
// agent slows down at its own acceleration.
void NavAgent::resetPath() {
  State& s = st();
  s.hasDestination = s.hasPath = false;
  s.status = NavPathStatus::Invalid;
  s.ncorners = 0;
  s.desiredVelocity = {};
  if (placedMesh()) s.corridor.reset(s.corridor.getFirstPoly(), fp(s.pos));
}

// The stored flag can outlast a change of mesh, so the mesh is checked on each call.
bool NavAgent::hasPath() const { return st().hasPath && placedMesh(); }
NavPathStatus NavAgent::pathStatus() const { return hasPath() ? st().status : NavPathStatus::Invalid; }
bool NavAgent::isOnNavMesh() const { return st().onMesh && placedMesh(); }
Vec3 NavAgent::desiredVelocity() const { return st().desiredVelocity; }
Vec3 NavAgent::velocity() const { return st().velocity; }
Vec3 NavAgent::nextPosition() const { return st().placed ? st().pos : transform().position(); }
// With no corners ahead this is the agent's own position, so a direction taken from it is zero.
Vec3 NavAgent::steeringTarget() const { return st().ncorners > 0 ? st().corners[0] : nextPosition(); }

// Straightens the whole corridor up to the target, unlike steer, which sees only the next few
// corners.
std::vector<Vec3> NavAgent::pathCorners() const {
  NavMesh* m = placedMesh();
  if (!m || !st().hasPath) return {};
  const State& s = st();
  return m->impl().straighten(s.pos, s.target, s.corridor.getPath(), s.corridor.getPathCount());
}

// Infinity means no path. On a partial path this is the distance to the reachable end, not to the
// destination. The corners are worked out anew on each call.
float NavAgent::remainingDistance() const {
  std::vector<Vec3> corners = pathCorners();
  if (corners.empty()) return std::numeric_limits<float>::infinity();
  float sum = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) sum += Vec3::distance(corners[i - 1], corners[i]);
  return sum;
}

// A failed warp moves nothing. On success a destination is kept and its path searched for from the
// new place.
bool NavAgent::warp(const Vec3& p) {
  State& s = st();
  NavWorld* w = world();
  if (!w || !w->mesh()) {
    warnOnce("warp: the scene has no navigation mesh");
    return false;
  }
  Vec3 pt;
  if (!finite(p) || !w->mesh()->impl().nearest(p, w->placementExtents, &pt)) {
    warnOnce("warp: no navigation mesh near " + point(p));
    return false;
  }
  place(*w, p);
  s.synced = false;
  s.velocity = {};
  s.npos = s.pos;
  // A self-moving agent is put on the mesh surface, while an object driven by others goes exactly
  // where asked.
  transform().setPosition(updatePosition ? s.pos : p);
  // Without this the next stepSense would take the jump for motion: 100 units over 0.02 s would
  // read as 5000 per second.
  s.lastObjectPos = transform().position();
  s.haveLastObjectPos = true;
  if (s.hasPath) steer(*w);
  return true;
}

void NavAgent::onEnable() {
  NavMeshSystem::get().registerAgent(*this);
  NavMeshSystem::get().attach();
  // The object may have moved while disabled, and that must not show up as velocity.
  st().haveLastObjectPos = false;
  sync(world(), transform().position());
}

void NavAgent::onDisable() { NavMeshSystem::get().unregisterAgent(*this); }
void NavAgent::onDestroy() { NavMeshSystem::get().unregisterAgent(*this); }

void NavAgent::describe(nlohmann::json& out) const {
  Component::describe(out);
  auto vec = [](const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); };
  out["speed"] = speed;
  out["radius"] = radius;
  out["updatePosition"] = updatePosition;
  out["isOnNavMesh"] = isOnNavMesh();
  out["hasPath"] = hasPath();
  if (st().hasDestination) out["destination"] = vec(st().destination);
  out["desiredVelocity"] = vec(desiredVelocity());
  float rest = remainingDistance();
  // JSON has no infinity, so the entry is left out when there is no path.
  if (std::isfinite(rest)) out["remainingDistance"] = rest;
}

// ---- the system's step ----

void NavAgent::stepSense(float dt) {
  State& s = st();
  s.stepWorld = world();
  const Vec3 p = transform().position();
  // An object driven by other code gets its velocity measured from its change of place; a
  // self-moving agent keeps the one stepPlan set.
  if (!updatePosition) {
    s.velocity = s.haveLastObjectPos && dt > 0.0f ? (p - s.lastObjectPos) / dt : Vec3{};
    if (!finite(s.velocity)) s.velocity = {};
    s.lastObjectPos = p;
    s.haveLastObjectPos = true;
  }
  sync(s.stepWorld, p);
  // Separation reads npos of every placed agent, so those that never plan a move need a current
  // value too.
  s.npos = s.pos;
  // Off the mesh the last desired velocity stands: whoever drives the object keeps going that way.
  if (!s.placed || !s.onMesh) return;
  // Repeats a search that failed earlier, for as long as the destination stands.
  if (s.hasDestination && !s.hasPath) replan(*s.stepWorld);
  steer(*s.stepWorld);
}

Vec3 NavAgent::avoid(NavWorld& w, const std::vector<NavAgent*>& agents) {
  State& s = st();
  // The reach is twelve radii but at least 1 unit, so radius 2 looks 24 units around.
  const float range = std::max(radius * 12.0f, 1.0f);
  struct Near {
    const NavAgent* agent;
    float distSq;
  };
  std::vector<Near> near;
  for (const NavAgent* a : agents) {
    // A lower number ranks higher: an agent at 50 avoids those at 50 and 40 and ignores one at 60.
    if (a == this || a->avoidancePriority > avoidancePriority) continue;  // gives way only to its equals and betters
    const State& o = a->st();
    if (!o.placed || !o.onMesh || o.meshSerial != s.meshSerial) continue;
    // Agents whose bodies do not overlap in height, such as one on a bridge above, are no
    // obstacle.
    if (std::fabs(o.pos.y - s.pos.y) > (height + a->height) * 0.5f) continue;
    float d2 = flatDistanceSq(o.pos, s.pos);
    float reach = range + a->radius;
    // Agents right on top of each other are parted by the separation pass instead.
    if (d2 > reach * reach || d2 < 1e-6f) continue;
    near.push_back({a, d2});
  }
  // The nearest neighbours survive the cut below, and the stable sort keeps equal distances in
  // agent order, so results are repeatable.
  std::stable_sort(near.begin(), near.end(), [](const Near& x, const Near& y) { return x.distSq < y.distSq; });
  if (near.size() > static_cast<size_t>(kMaxNeighbours)) near.resize(kMaxNeighbours);

  dtObstacleAvoidanceQuery& oa = avoidanceQuery();
  oa.reset();
  for (const Near& n : near) {
    const State& o = n.agent->st();
    oa.addCircle(fp(o.pos), n.agent->radius, fp(o.velocity), fp(o.desiredVelocity));
  }
  NavMesh::Impl& im = w.mesh()->impl();
  // Wall segments are cached and collected again once the agent has moved a quarter of the range,
  // as 0.0625 is 0.25 squared: 6 units for a range of 24. They are also renewed when their
  // polygons are no longer valid.
  if (!s.boundaryValid || flatDistanceSq(s.boundaryCenter, s.pos) > range * range * 0.0625f ||
      !s.boundary.isValid(im.query, &im.filter)) {
    s.boundary.update(s.corridor.getFirstPoly(), fp(s.pos), range, im.query, &im.filter);
    s.boundaryCenter = s.pos;
    s.boundaryValid = true;
  }
  for (int i = 0; i < s.boundary.getSegmentCount(); ++i) {
    const float* seg = s.boundary.getSegment(i);
    if (dtTriArea2D(fp(s.pos), seg, seg + 3) < 0.0f) continue;  // facing away
    oa.addSegment(seg, seg + 3);
  }
  if (oa.getObstacleCircleCount() == 0 && oa.getObstacleSegmentCount() == 0) return s.desiredVelocity;
  Vec3 out;
  dtObstacleAvoidanceParams params = avoidanceParams();
  oa.sampleVelocityAdaptive(fp(s.pos), radius, speed, fp(s.velocity), fp(s.desiredVelocity), fp(out), &params);
  // An unusable sample falls back to plain steering.
  return finite(out) ? out : s.desiredVelocity;
}

// Turns the desired velocity into a planned place. The simulated position stays put, so agents
// planned later in the pass still see where this one stood.
void NavAgent::stepPlan(float dt, const std::vector<NavAgent*>& agents) {
  State& s = st();
  if (!updatePosition || !s.placed || !s.onMesh || !s.stepWorld) return;
  Vec3 want = s.desiredVelocity;
  // An agent that neither moves nor wants to is not sampled, so neighbours do not make it drift
  // here.
  if (obstacleAvoidance && speed > 0.0f && (want.sqrLength() > 0.0f || s.velocity.sqrLength() > 0.0f))
    want = avoid(*s.stepWorld, agents);
  // A non-positive acceleration puts no limit on the change.
  s.velocity = acceleration > 0.0f ? Vec3::moveTowards(s.velocity, want, acceleration * dt) : want;
  // Never past the end in one step.
  if (s.ncorners > 0 && (s.cornerFlags[s.ncorners - 1] & DT_STRAIGHTPATH_END) && dt > 0.0f) {
    float run = 0.0f;
    Vec3 from = s.pos;
    for (int i = 0; i < s.ncorners; ++i) {
      run += Vec3::distance(from, s.corners[i]);
      from = s.corners[i];
    }
    float step = s.velocity.length() * dt;
    // With 0.2 units left and a step of 0.5 the velocity is scaled by 0.4, which lands on the end.
    if (step > run && step > 0.0f) s.velocity *= run / step;
  }
  if (!finite(s.velocity)) s.velocity = {};
  s.npos = s.pos + s.velocity * dt;
}

void NavAgent::stepSeparate(const std::vector<NavAgent*>& agents) {
  State& s = st();
  if (!updatePosition || !s.placed || !s.onMesh) return;
  // The place in the list settles which way two agents go when they share one spot.
  const size_t self = static_cast<size_t>(std::find(agents.begin(), agents.end(), this) - agents.begin());
  Vec3 push;
  float weight = 0.0f;
  for (size_t i = 0; i < agents.size(); ++i) {
    const NavAgent* a = agents[i];
    if (a == this) continue;
    const State& o = a->st();
    if (!o.placed || o.meshSerial != s.meshSerial) continue;
    if (std::fabs(o.npos.y - s.npos.y) > (height + a->height) * 0.5f) continue;
    Vec3 diff = s.npos - o.npos;
    diff.y = 0.0f;
    const float minDist = radius + a->radius;
    const float d2 = diff.sqrLength();
    // Only overlapping circles push each other.
    if (d2 >= minDist * minDist) continue;
    const float dist = std::sqrt(d2);
    float pen = minDist - dist;
    if (dist < 1e-4f) {
      // On top of each other: part sideways, each to its own side.
      Vec3 side{s.desiredVelocity.z, 0.0f, -s.desiredVelocity.x};
      if (side.sqrLength() < 1e-8f) side = {1.0f, 0.0f, 0.0f};
      // Opposite signs part two agents that are heading the same way; the same sign would shift
      // both together.
      diff = side.normalized() * (self < i ? 1.0f : -1.0f);
      pen = 0.01f;
    } else {
      diff = diff / dist;
    }
    // Another self-moving agent takes its half of the way.
    const float share = a->updatePosition && o.onMesh ? 0.5f : 1.0f;
    // With radii of 0.5 and a distance of 0.8 the overlap is 0.2, so this agent moves 0.1 if the
    // other moves itself too, or the full 0.2 if it does not.
    push += diff * (pen * share);
    weight += 1.0f;
  }
  if (weight > 0.0f) {
    // The mean of the pushes, not their sum, keeps an agent in a crowd from being thrown far.
    Vec3 d = push / weight;
    if (finite(d)) s.npos += d;
  }
}

void NavAgent::stepCommit(float dt) {
  State& s = st();
  NavWorld* w = s.stepWorld;
  // Cleared even when the agent does not move, because the pointer holds for this step only.
  s.stepWorld = nullptr;
  if (updatePosition && s.placed && s.onMesh && w && w->mesh()) {
    NavMesh::Impl& im = w->mesh()->impl();
    const int before = s.corridor.getPathCount();
    // The corridor carries the move over the surface, so a planned place beyond a wall ends at the
    // wall and the height comes from the mesh.
    if (s.corridor.movePosition(fp(s.npos), im.query, &im.filter)) {
      s.pos = fromDt(s.corridor.getPos());
      if (!s.hasPath)
        s.corridor.reset(s.corridor.getFirstPoly(), s.corridor.getPos());
      else if (s.corridor.getPathCount() > before)
        replan(*w);
    }
    s.npos = s.pos;
    // The agent has just moved the object itself, so the position remembered by sync no longer
    // applies.
    s.synced = false;
    transform().setPosition(s.pos);
  }
  // Separate from moving: an object driven by other code can still be turned to face its measured
  // velocity.
  if (updateRotation && dt > 0.0f) {
    Vec3 v = s.velocity;
    v.y = 0.0f;
    // At 0.01 units per second or less the direction is mostly noise, so the heading is kept.
    if (v.sqrLength() > 1e-4f) {
      Quat to = Quat::lookRotation(v.normalized());
      // Turns by a limited amount: an angularSpeed of 120 with dt 0.02 allows 2.4 degrees. A
      // negative speed counts as zero.
      transform().setRotation(Quat::rotateTowards(transform().rotation(), to, std::max(angularSpeed, 0.0f) * dt));
    }
  }
}

}  // namespace tx
