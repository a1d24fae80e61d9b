/*
 * Drives a car along a navigation path and keeps its race progress. In each physics step the
 * path's wish and the obstacle feelers become pedal values, ApplyTorques hands them to the car
 * controller, and two recovery checks reverse a stuck car or put a lost one back. Trigger
 * callbacks feed the brake-zone list and the nitro pickups that this step reads. Ranking is called
 * from outside: SetRankWayPoint first, then CalculateForwardDis or CalculateBackDis for the cars,
 * and only then CalculateRankForward or CalculateRankBack, which compare the lap, pointNum and
 * distance of all of them.
 */
#include "game/vehicles/Zelk_AICarController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/TextLabel3D.h"
#include "game/data/MapManager.h"
#include "game/shell/PoolManager.h"
#include "game/shell/SoundManager.h"
#include "game/vehicles/RaceLinks.h"
#include "game/common/Tag.h"
#include "game/vehicles/AIWaypointsContainer.h"
#include "game/vehicles/RankWaypointsContainer.h"
#include "game/vehicles/VehicleTuning.h"
#include "game/vehicles/Zelk_AIBrakeZone.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_WheelCollider.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// How far a chased car may move before the chaser's path is slid after it (metres).
constexpr float kChaseRetarget = 1.0f;

// a / b for the pedal fades, where a zone or top speed of 0 means "already past it".
float ratio(float a, float b) {
  if (b > 0.0f) return a / b;
  // A positive value over a limit of 0 counts as endlessly far past it, while 0 over 0 gives 0
  // instead of NaN, so a standing car still gets gas.
  return a > 0.0f ? kInf : 0.0f;
}

// Laps of the map being raced; without one a car never finishes.
int mapLapCount() {
  if (MapManager::Instance && MapManager::Instance->currentMap) return MapManager::Instance->currentMap->lap;
  return std::numeric_limits<int>::max();
}

// Hands out feeler turns to the drivers of one scene, in the order they first look.
struct FeelerTurns : tx::SceneExtension {
  explicit FeelerTurns(tx::Scene&) {}
  int next = 0;
};

tx::TextLabel3D* labelNamed(tx::SceneObject& info, std::string_view word) {
  // The word may be any part of the object's name, and the first match wins.
  for (tx::TextLabel3D* t : info.getComponentsInChildren<tx::TextLabel3D>(true))
    if (t->object().name.find(word) != std::string::npos) return t;
  return nullptr;
}

}  // namespace

// ---- set-up ----

void Zelk_AICarController::onCreate() {
  rigid = getComponent<tx::RigidBody>();
  carController = getComponent<Zelk_CarControllerV3>();
  // Squared once here so that Navigation can compare squared lengths without a root: 20 becomes
  // 400. Running this line twice would square it again.
  nextWaypointPassRadius *= nextWaypointPassRadius;
  if (!info) info = object().find("Info");
  if (info) {
    if (!carRank) carRank = labelNamed(*info, "Rank");
    if (!racerName) racerName = labelNamed(*info, "Name");
  }
  if (object().compareTag(Tag::Player)) {
    if (carController) carController->AIController = false;
    isPlayer = true;
    racername = "You";
    // The player's car shows no label of its own.
    if (tx::SceneObject* label = object().find("Info")) tx::engine().destroy(label);
    // The label object is on its way out, so the links to it are dropped; later code tests them
    // for null before writing text or registering the label.
    info = nullptr;
    carRank = nullptr;
    racerName = nullptr;
  }
}

void Zelk_AICarController::onStart() {
  if (object().scene() && object().scene()->name() == "Garage") {
    setEnabled(false);
    return;
  }
  alltime = 0.0f;
  // A navigatorObject set beforehand needs navigator set with it, since only this branch fills it.
  // Without a navigator the path gives no steering and the feelers steer alone.
  if (!navigatorObject) {
    navigatorObject = object().createChild("Navigator");
    auto* agent = navigatorObject->addComponent<tx::NavAgent>();
    agent->radius = 1.0f;
    agent->speed = 1.0f;
    agent->angularSpeed = 1000.0f;
    agent->height = 1.0f;
    agent->avoidancePriority = 50;
    // The car moves the agent; the agent only tells it where the path goes.
    agent->updatePosition = false;
    agent->updateRotation = false;
    navigator = agent;
  }
  if (carController) carController->AIController = true;
  if (RaceLinks* race = RaceLinks::of(object()); info && race) race->RegisterLookAtMeTran(*info);
}

// ---- per frame and per step ----

void Zelk_AICarController::onFrame() {
  // The agent rides on the front axle.
  if (navigatorObject && carController && carController->FrontLeftWheelCollider) {
    // Taken into the car's own space so that the sideways part can be dropped: the agent sits in
    // the middle of the axle, not at the left wheel.
    tx::Vec3 wheel =
        transform().inverseTransformPoint(carController->FrontLeftWheelCollider->transform().position());
    navigatorObject->transform().setLocalPosition({0.0f, wheel.y, wheel.z});
  }
  // The ranking code clears starttime at the finish, which freezes alltime as the car's race time.
  if (starttime) alltime += tx::clock().deltaTime;
}

void Zelk_AICarController::onPhysicsStep() {
  // Without control nothing below runs, so the stuck, off-road and nitro timers stand still too.
  if (!carController || !carController->canControl) return;
  // A zone removed while the car was inside sends no exit.
  if (std::any_of(zones_.begin(), zones_.end(), [](const ZoneContact& z) { return !z.zone; }))
    RefreshBrakeZone();
  // Runs before the feelers, so the pedals use the ray reading of an earlier step. ApplyTorques
  // must follow, as it passes on what is stored here.
  Navigation();
  if (isRaycast && FeelersDue()) FixedRaycasts();
  ApplyTorques();
  Resetting();
  LostTrackCheck();
  // UseFull starts this countdown; its end is the one place here that calls AIUseFullOver, so each
  // boost started is ended once.
  if (usefulling) {
    usedFullTimer -= tx::clock().deltaTime;
    if (usedFullTimer <= 0.0f) {
      usefulling = false;
      carController->AIUseFullOver();
    }
  }
}

// Works from its arguments alone and changes no state. Steering comes first because the brake
// outside a zone depends on it.
Zelk_AICarController::Pedals Zelk_AICarController::DrivePedals(float speed, float navSteer, float rayInput,
                                                               int direction, bool ignoreWaypointNow,
                                                               bool inBrakeZone,
                                                               float maximumSpeedInBrakeZone,
                                                               bool changingGear) {
  Pedals p;
  // In reverse both parts change sign, since a car backing up swings its nose the other way. A
  // path steer of 0.6 and a ray input of 0.3 give 0.9 forward and -0.9 in reverse.
  if (direction == 1)
    p.steer =
        ignoreWaypointNow ? tx::clamp(rayInput, -1.0f, 1.0f) : tx::clamp(rayInput + navSteer, -1.0f, 1.0f);
  else
    p.steer = tx::clamp(-navSteer - rayInput, -1.0f, 1.0f);

  // In a zone the brake grows with the excess speed: at 75 in a zone of 50 it is 0.5, at 100 it is
  // full. Elsewhere it only slows for bends, from 25 km/h up: a steer of 0.6 brakes with 0.51.
  if (inBrakeZone)
    p.brake = tx::lerp(0.0f, 1.0f, ratio(speed - maximumSpeedInBrakeZone, maximumSpeedInBrakeZone));
  else
    p.brake = speed >= 25.0f ? tx::lerp(0.0f, 0.85f, std::fabs(p.steer)) : 0.0f;

  // A gear change cuts the gas before anything else is looked at. In a zone of 50 the gas is 0.5
  // at speed 25 and gone at 50, where the brake takes over. On open road full path steering
  // without ray input leaves 0.9, and below 10 the car pulls away with full gas.
  if (changingGear)
    p.gas = 0.0f;
  else if (inBrakeZone)
    p.gas = tx::lerp(1.0f, 0.0f, ratio(speed, maximumSpeedInBrakeZone));
  else if (speed >= 10.0f)
    p.gas = tx::clamp(1.0f - (std::fabs(navSteer / 10.0f) - std::fabs(rayInput / 10.0f)), 0.75f, 1.0f);
  else
    p.gas = 1.0f;
  return p;
}

float Zelk_AICarController::NavigatorSteer(const tx::Vec3& wish) {
  // A path that leads back behind the car (after a spin) gets full lock towards it; read by its
  // sideways part alone it would give next to no steering, and the car would race the wrong way.
  if (wish.z < 0.0f) return wish.x < 0.0f ? -1.0f : 1.0f;
  // Full lock is reached well before the path lies square to the car: a sideways part of 0.4 gives
  // 0.6, and about 0.67 gives 1.
  return tx::clamp(1.5f * wish.x, -1.0f, 1.0f);
}

float Zelk_AICarController::LimitedGas(float gas, float speed, float maximumSpeed, bool limitSpeed) {
  if (!limitSpeed) return gas;
  // The fade starts at 10 and is then cut to 1, so the gas stays whole up to 90 % of the top
  // speed. With a top speed of 200 the factor is 1 at 180, 0.5 at 190 and 0 at 200.
  return gas * tx::clamp01(tx::lerp(10.0f, 0.0f, ratio(speed, maximumSpeed)));
}

float Zelk_AICarController::RayShare(float w, float hitDistance, float length) {
  // The nearer the obstacle, the larger the share: a weight of -1 on a 20 m ray hit at 5 m gives
  // -0.75, and a hit at the ray's very end gives 0.
  return tx::lerp(w, 0.0f, ratio(hitDistance, length));
}

void Zelk_AICarController::Navigation() {
  Zelk_CarControllerV3& car = *carController;
  float navSteer = 0.0f;
  if (navigator) {
    // In the car's space x is the sideways part and z the part ahead, which is how NavigatorSteer
    // reads it.
    tx::Vec3 wish = transform().inverseTransformDirection(navigator->desiredVelocity());
    navSteer = NavigatorSteer(wish);
    // Off the mesh the agent keeps its last desired velocity and takes no new destination.
    if (navigator->isOnNavMesh()) {
      if (_AIType == AIType::ChaseTarget) {
        // The chased car moves every step; the path is slid after it once it has moved a little.
        if (target) {
          const tx::Vec3 at = target->transform().position();
          // A target that has moved 1 m or less keeps the present path, which saves a new path
          // request in each step. The first request goes out at once because there is no path yet.
          if (!navigator->hasPath() || (at - navigator->destination()).sqrLength() > kChaseRetarget * kChaseRetarget)
            navigator->setDestination(at);
        }
      } else if (waypointsContainer && !waypointsContainer->waypoints.empty()) {
        auto& points = waypointsContainer->waypoints;
        // Brings a stray index back onto the loop. The remainder of a negative number is negative
        // in C++, hence the added size: with 10 points -1 becomes 9 and 12 becomes 2.
        if (nextWaypoint < 0 || nextWaypoint >= static_cast<int>(points.size()))
          nextWaypoint =
              ((nextWaypoint % static_cast<int>(points.size())) + static_cast<int>(points.size())) %
              static_cast<int>(points.size());
        // An empty slot sends no request, so the agent keeps its former destination.
        if (tx::SceneObject* wp = points[nextWaypoint].get())
          navigator->setDestination(wp->transform().position());
      }
    }
  }

  Pedals p = DrivePedals(car.CurrentSpeed, navSteer, rayInput, car.direction, ignoreWaypointNow, inBrakeZone,
                         maximumSpeedInBrakeZone, car.changingGear);
  steerInput = p.steer;
  brakeInput = p.brake;
  gasInput = p.gas;

  // A chasing car follows no waypoints, so only this type moves its index on.
  if (_AIType == AIType::FollowWaypoints && waypointsContainer && !waypointsContainer->waypoints.empty()) {
    auto& points = waypointsContainer->waypoints;
    if (nextWaypoint >= 0 && nextWaypoint < static_cast<int>(points.size()) && points[nextWaypoint]) {
      tx::Vec3 to = points[nextWaypoint]->transform().position() - transform().position();
      // The radius was squared in onCreate. The new index is used as a destination from the next
      // step on, since the request for this step is already made.
      if (to.sqrLength() < static_cast<float>(nextWaypointPassRadius)) UpdateNextWaypoint();
    }
  }
}

void Zelk_AICarController::UpdateNextWaypoint() {
  const int n = waypointsContainer ? static_cast<int>(waypointsContainer->waypoints.size()) : 0;
  if (n == 0) return;
  // The path is a loop in both directions: with 10 points 9 is followed by 0 going forward, and 0
  // by 9 going backward.
  if (isForward) {
    ++nextWaypoint;
    if (nextWaypoint >= n) nextWaypoint = 0;
  } else {
    --nextWaypoint;
    if (nextWaypoint < 0) nextWaypoint = n - 1;
  }
}

bool Zelk_AICarController::FeelersDue() {
  // A negative turn means that none has been drawn yet. The number is drawn once from the scene's
  // counter and kept, so the drivers stay spread over the steps.
  if (feelerTurn_ < 0) {
    tx::Scene* scene = object().scene();
    feelerTurn_ = scene ? scene->extension<FeelerTurns>().next++ : 0;
  }
  const int interval = std::max(1, feelerInterval);
  // With an interval of 3, a driver with turn 0 looks at its steps 0, 3, 6, turn 1 at 2, 5, 8 and
  // turn 2 at 1, 4, 7. In between rayInput keeps its last value.
  const bool due = (feelerSteps_ + feelerTurn_) % interval == 0;
  // Kept below the interval, so the count cannot overflow in a long race.
  feelerSteps_ = (feelerSteps_ + 1) % interval;
  return due;
}

void Zelk_AICarController::FixedRaycasts() {
  tx::Scene* scene = object().scene();
  if (!scene || !carController) return;
  tx::PhysicsWorld& world = scene->extension<tx::PhysicsWorld>();

  tx::Vec3 at = transform().position();
  float height = carController->FrontLeftWheelCollider
                     ? carController->FrontLeftWheelCollider->transform().position().y
                     : at.y;
  // The rays start over the car's position but at the height of the front wheel, low enough to
  // meet what the wheels would run into.
  const tx::Vec3 origin{at.x, height, at.z};
  const tx::Vec3 forward = transform().forward();
  const tx::Vec3 up = transform().up();

  struct Feeler {
    float turn;  // degrees about the car's up axis, positive to the right
    int length;
    float w;
  };
  // Feelers on the right carry negative weights and so steer left, and the other way round. The
  // wide pair weighs half as much as the tight and side pairs.
  const Feeler feelers[6] = {
      {25.0f, wideRayLength, -0.5f}, {-25.0f, wideRayLength, 0.5f}, {7.0f, tightRayLength, -1.0f},
      {-7.0f, tightRayLength, 1.0f}, {90.0f, sideRayLength, -1.0f}, {-90.0f, sideRayLength, 1.0f},
  };

  bool any = false;
  float sum = 0.0f;
  for (const Feeler& f : feelers) {
    // A length of 0 switches a feeler off and keeps RayShare from dividing by it.
    if (f.length <= 0) continue;
    tx::Vec3 dir = tx::Quat::angleAxis(f.turn, up) * forward;
    auto hit = world.raycastIgnoring(rigid.get(), origin, dir, static_cast<float>(f.length), obstacleLayers,
                                     tx::QueryTriggers::Ignore);
    if (!hit || !hit->collider) continue;
    // The cast skips only the car's own body; this also drops hits on other colliders that hang
    // below the car.
    if (hit->collider->object().transform().isChildOf(transform())) continue;
    // Kept apart from the sum because equal walls on both sides cancel out to 0, which still
    // counts as seeing something.
    any = true;
    sum += RayShare(f.w, hit->distance, static_cast<float>(f.length));
  }
  // Clearing is needed because the values last between looks: without it the car would go on
  // dodging an obstacle it has already passed.
  if (!any) {
    raycasting = false;
    rayInput = 0.0f;
    ignoreWaypointNow = false;
  } else {
    raycasting = true;
    rayInput = sum;
    // A strong reading takes the steering from the path altogether. A tight ray of 20 m hit at 8 m
    // gives 0.6 and does so; one wide ray gives at most 0.5 and cannot do it alone.
    ignoreWaypointNow = std::fabs(rayInput) > 0.5f;
  }
}

void Zelk_AICarController::ApplyTorques() {
  Zelk_CarControllerV3& car = *carController;
  const float speed = car.CurrentSpeed;
  car.gasInput = car.direction == 1 ? LimitedGas(gasInput, speed, maximumSpeed, limitSpeed) : 0.0f;
  // Smoothing closes a share of the gap in each step: with a step of 0.02 s it is 0.4, so from 0
  // towards 1 the wheel goes to 0.4 and then 0.64.
  car.steerInput =
      smoothedSteer ? tx::lerp(car.steerInput, steerInput, tx::clock().deltaTime * 20.0f) : steerInput;
  // In reverse the brake pedal drives the car backwards.
  car.brakeInput = car.direction == 1 ? brakeInput : gasInput;
}

void Zelk_AICarController::Resetting() {
  Zelk_CarControllerV3& car = *carController;
  const float speed = car.CurrentSpeed;
  const float forwardVelocity = rigid ? transform().inverseTransformDirection(rigid->velocity()).z : 0.0f;
  // Only steps that are both slow and without forward motion add time. Faster steps pause the
  // count but do not clear it; that takes the release below.
  if (speed <= 5.0f && forwardVelocity < 1.0f) resetTime += tx::clock().deltaTime;
  // From 2 s on the car backs away, and DrivePedals and ApplyTorques follow the direction.
  if (resetTime >= 2.0f) car.direction = -1;
  // Ends the reversing after 4 s of counted time, or as soon as the car is fast enough to be
  // plainly free. Both start the count afresh.
  if (resetTime >= 4.0f || speed >= 25.0f) {
    car.direction = 1;
    resetTime = 0.0f;
  }
}

bool Zelk_AICarController::OnRoad() const {
  // One wheel on the road is enough. In the air no wheel is grounded, so a jump counts as off the
  // road and has to be shorter than offRoadResetTime.
  for (const auto& w : carController->allWheelColliders)
    if (w && w->isGround && w->wheelHit.collider && w->wheelHit.collider->object().compareTag(Tag::Road))
      return true;
  return false;
}

void Zelk_AICarController::LostTrackCheck() {
  // Without a ranking line there is no waypoint to put the car back on.
  if (!rankWaypointsContainer) return;
  const float dt = tx::clock().deltaTime;
  // One step on the road sets the time back to 0, so only an unbroken stay off it counts. A limit
  // of 0 turns this check off.
  offRoadTime = offRoadResetTime > 0.0f && !OnRoad() ? offRoadTime + dt : 0.0f;
  // pointNum changes with each ranking waypoint passed, so an unchanged value means no progress,
  // even for a car that is moving in circles.
  if (pointNum != lastPointNum_ || stuckResetTime <= 0.0f) {
    lastPointNum_ = pointNum;
    noProgressTime = 0.0f;
  } else {
    noProgressTime += dt;
  }
  const bool offRoad = offRoadResetTime > 0.0f && offRoadTime >= offRoadResetTime;
  const bool stuck = stuckResetTime > 0.0f && noProgressTime >= stuckResetTime;
  if (!offRoad && !stuck) return;
  tx::Log::info("'" + object().name + "' " + (offRoad ? "left the road" : "made no progress") +
                "; back to ranking waypoint " + std::to_string(currentRankWaypoint));
  // The timers and the direction start anew before the move; otherwise the car would be put back
  // again in the next step, or would reverse away from its waypoint.
  offRoadTime = 0.0f;
  noProgressTime = 0.0f;
  resetTime = 0.0f;
  carController->direction = 1;
  RestPos();
}

// ---- pickups and brake zones ----

void Zelk_AICarController::onTriggerEnter(tx::Collider& other) {
  tx::SceneObject& o = other.object();
  if (o.compareTag(Tag::NOS1)) {
    Pickup(o, 4, false);
  } else if (o.compareTag(Tag::NOS2)) {
    Pickup(o, 8, true);
  } else if (auto* zone = o.getComponent<Zelk_AIBrakeZone>()) {
    // Contacts are counted per zone because enter and exit come once for each collider. A car with
    // two colliders inside must send two exits before the zone ends.
    auto it =
        std::find_if(zones_.begin(), zones_.end(), [&](const ZoneContact& z) { return z.zone == zone; });
    if (it != zones_.end()) {
      // Already inside with another collider.
      ++it->colliders;
      return;
    }
    zones_.push_back({zone, 1});
    inBrakeZone = true;
    // The zone entered last sets the speed, even where an earlier one asks for less.
    maximumSpeedInBrakeZone = zone->targetSpeed;
  }
}

void Zelk_AICarController::onTriggerExit(tx::Collider& other) {
  auto* zone = other.object().getComponent<Zelk_AIBrakeZone>();
  if (!zone) return;
  auto it = std::find_if(zones_.begin(), zones_.end(), [&](const ZoneContact& z) { return z.zone == zone; });
  // Another collider of the car is still inside, so the zone stays in force.
  if (it != zones_.end() && --it->colliders > 0) return;
  if (it != zones_.end()) zones_.erase(it);
  RefreshBrakeZone();
}

void Zelk_AICarController::RefreshBrakeZone() {
  // Zones that are gone must be dropped first, since the last entry is dereferenced below.
  std::erase_if(zones_, [](const ZoneContact& z) { return !z.zone; });
  if (zones_.empty()) {
    inBrakeZone = false;
    maximumSpeedInBrakeZone = 0.0f;
  } else {
    inBrakeZone = true;
    // Falls back to the newest zone still occupied: entering 80 and then 50 gives 50, and leaving
    // the 50 brings back 80.
    maximumSpeedInBrakeZone = zones_.back().zone->targetSpeed;
  }
}

void Zelk_AICarController::Pickup(tx::SceneObject& bottle, int nitro, bool aiAlwaysUses) {
  // A car touching with two colliders at once takes the bottle once.
  if (!bottle.activeInHierarchy()) return;
  bottle.setActive(false);
  // Only the player stores nitro; the amount has no effect for an opponent.
  if (RaceLinks* race = RaceLinks::of(object()); isPlayer && race) race->AddFull(nitro);
  if (SoundManager::Instance) SoundManager::Instance->PlayAudio(MusicName::eat);
  if (tx::SceneObject* fire = PoolManager::Instance()->GetObject("Fire"))
    fire->transform().setPosition(bottle.transform().position());
  // An opponent uses the bottle at once or not at all: for the small one a draw below 21 wastes
  // it.
  if (!isPlayer && (aiAlwaysUses || tx::Random::range(0, 100) >= 21)) UseFull();
}

void Zelk_AICarController::UseFull() {
  // A bottle taken during a boost neither restarts nor lengthens it, which also keeps AIUseFull
  // and AIUseFullOver in pairs.
  if (usefulling) return;
  usefulling = true;
  usedFullTimer = 4.0f;
  if (carController) carController->AIUseFull();
}

void Zelk_AICarController::SetAiInfo(const std::string& racername_, const std::string& carname_, CarLevel cl_,
                                     float maxspeed, float acc) {
  racername = racername_;
  carname = carname_;
  cl = cl_;
  // The controller and the name label are found in onCreate. If this runs earlier and they were
  // not set beforehand, the torque, the speed and the label text are silently left as they were.
  if (carController) {
    carController->engineTorque = engineTorqueFromTable(acc);
    carController->maxspeed = maxspeed;
  }
  triggerPoliceSpeed = maxspeed - 20.0f;
  // LimitedGas fades the gas towards this copy; the controller gets its own above.
  maximumSpeed = maxspeed;
  if (racerName) racerName->text = racername;
}

// ---- progress and rank ----

tx::SceneObject* Zelk_AICarController::RankWaypoint(int index) const {
  if (!rankWaypointsContainer) return nullptr;
  auto& points = rankWaypointsContainer->waypoints;
  // An index off the line gives null just like an empty slot, so callers need to test only the
  // result.
  if (index < 0 || index >= static_cast<int>(points.size())) return nullptr;
  return points[index].get();
}

int Zelk_AICarController::RankWaypointCount() const {
  return rankWaypointsContainer ? static_cast<int>(rankWaypointsContainer->waypoints.size()) : 0;
}

void Zelk_AICarController::SetRankWayPoint(RankWaypointsContainer* rankway, bool isForward_, int lap_,
                                           int startRank_, int endRank, int aiwaypoint,
                                           int currentRankWaypoint_) {
  // The driver is switched off while the car is set up, and nothing in this class switches it on
  // again. The ranking methods are called directly and do not test for it.
  setEnabled(false);
  nextRankWaypoint = startRank_;
  currentRankWaypoint = currentRankWaypoint_;
  lap = lap_;
  startRank = startRank_;
  endRankWaypoint = endRank;
  nextWaypoint = aiwaypoint;
  isForward = isForward_;
  // Must be stored before the lookups below, which read it through RankWaypoint.
  rankWaypointsContainer = rankway;
  nextRankWayTrans = RankWaypoint(startRank_);
  tx::SceneObject* current = RankWaypoint(currentRankWaypoint_);
  if (!nextRankWayTrans || !current) {
    tx::Log::error("'" + object().name + "': rank waypoints " + std::to_string(startRank_) + " and " +
                   std::to_string(currentRankWaypoint_) + " are not on the ranking line (" +
                   std::to_string(RankWaypointCount()) + " waypoints); the car cannot be ranked");
    return;
  }
  currentDir = nextRankWayTrans->transform().position() - current->transform().position();
}

bool Zelk_AICarController::CanRank() {
  // Also the guard for PlaneDistance, which uses carHead without a test of its own.
  if (nextRankWayTrans && carController && carController->carHead && RankWaypointCount() > 0) return true;
  // The check runs with each distance update, so the warning is given once to keep the log
  // readable.
  if (!warnedUnranked_) {
    warnedUnranked_ = true;
    tx::Log::warning("'" + object().name + "' cannot be ranked: " +
                     (!carController || !carController->carHead ? "it has no carHead" : "no ranking line"));
  }
  return false;
}

float Zelk_AICarController::PlaneDistance(const tx::SceneObject& waypoint, float sign) const {
  const tx::Vec3 w = waypoint.transform().position();
  const tx::Vec3 h = carController->carHead->transform().position();
  // Forward: (W - H) against W's forward axis; backward: (H - W) against its backward axis.
  const tx::Vec3 d = (w - h) * sign;
  const tx::Vec3 axis = waypoint.transform().forward() * sign;
  // This is the part of the gap along the waypoint's axis: 10 m away at 60 degrees gives 5,
  // however far the car is to the side. The two signs cancel out, so a forward race counts down
  // from positive to 0 and a backward one climbs from negative to 0.
  return std::cos(tx::Vec3::angle(d, axis) * 0.017453292f) * d.length();
}

void Zelk_AICarController::CalculateForwardDis() {
  if (!CanRank()) return;
  distance = PlaneDistance(*nextRankWayTrans, 1.0f);
  // Still before the waypoint's plane. One call passes at most one waypoint; a car that has jumped
  // two catches up in the next call.
  if (distance > 0.0f) return;

  const int n = RankWaypointCount();
  // Keeps current one behind next across the seam: with 10 points, next 0 and current 9 become 1
  // and 0.
  if (nextRankWaypoint == 0) currentRankWaypoint = n - 1;
  // Tested before the end waypoint, so a circuit whose start and end are the same point counts one
  // lap per crossing, not two.
  if (nextRankWaypoint == startRank) {
    // The grid is behind the line: its first crossing starts the race rather than ending a lap.
    if (!isfrist) ++lap;
    isfrist = false;
  } else if (nextRankWaypoint == endRankWaypoint) {
    ++lap;
  }
  ++nextRankWaypoint;
  ++currentRankWaypoint;
  // Unlike the two indices this never wraps, so it orders cars within a lap even when one has
  // already passed index 0.
  ++pointNum;
  if (nextRankWaypoint >= n) nextRankWaypoint = 0;
  if (currentRankWaypoint >= n) currentRankWaypoint = 0;

  nextRankWayTrans = RankWaypoint(nextRankWaypoint);
  tx::SceneObject* current = RankWaypoint(currentRankWaypoint);
  if (!nextRankWayTrans || !current) return;
  currentDir = nextRankWayTrans->transform().position() - current->transform().position();
  // The finish is tested only when the lap changes. Clearing starttime stops the race clock in
  // onFrame.
  if (lap != lapTemp) {
    lapTemp = lap;
    if (lap >= mapLapCount()) starttime = false;
  }
  // Measured again to the new waypoint, because the ranking compares distances of cars that share
  // the same current waypoint.
  distance = PlaneDistance(*nextRankWayTrans, 1.0f);
}

void Zelk_AICarController::CalculateBackDis() {
  if (!CanRank()) return;
  distance = PlaneDistance(*nextRankWayTrans, -1.0f);
  // Going backward the value is negative until the plane is reached, the mirror of the forward
  // test.
  if (distance < 0.0f) return;

  const int n = RankWaypointCount();
  // Current lies one above next in this direction: with 10 points, next 9 and current 0 become 8
  // and 9.
  if (nextRankWaypoint + 1 == n) currentRankWaypoint = 0;
  if (nextRankWaypoint == startRank) ++lap;
  --nextRankWaypoint;
  --currentRankWaypoint;
  ++pointNum;
  if (nextRankWaypoint < 0) nextRankWaypoint = n - 1;
  if (currentRankWaypoint < 0) currentRankWaypoint = n - 1;

  nextRankWayTrans = RankWaypoint(nextRankWaypoint);
  tx::SceneObject* current = RankWaypoint(currentRankWaypoint);
  if (!nextRankWayTrans || !current) return;
  currentDir = nextRankWayTrans->transform().position() - current->transform().position();
  if (lap != lapTemp) {
    lapTemp = lap;
    // Backward the first crossing of the start already adds a lap, so the count must be exceeded:
    // from lap 0 in a race of 3 laps the fourth crossing gives 4 and ends it.
    if (mapLapCount() < lap) starttime = false;
  }
  distance = PlaneDistance(*nextRankWayTrans, -1.0f);
}

void Zelk_AICarController::CalculateRankForward(const std::vector<Zelk_AICarController*>& cars) {
  // The rank is 1 plus the number of cars ahead, judged by lap, then by waypoints passed, then by
  // distance. Here the smaller distance is ahead: 5 m to go beats 12 m.
  rank = 1;
  for (const Zelk_AICarController* c : cars) {
    if (!c || c == this) continue;
    if (c->lap > lap)
      ++rank;
    else if (c->lap == lap && pointNum < c->pointNum)
      ++rank;
    else if (c->lap == lap && c->currentRankWaypoint == currentRankWaypoint && c->distance < distance)
      ++rank;
  }
  // The label is written only when the rank changes, not in each call.
  if (rank != ranktemp && !isPlayer) {
    ranktemp = rank;
    if (carRank) carRank->text = std::to_string(rank);
  }
}

void Zelk_AICarController::CalculateRankBack(const std::vector<Zelk_AICarController*>& cars) {
  rank = 1;
  for (const Zelk_AICarController* c : cars) {
    if (!c || c == this) continue;
    // Same order as forward, but the distances are negative here, so the larger one is ahead: -5
    // is nearer to its waypoint than -12.
    if (c->lap > lap)
      ++rank;
    else if (c->lap == lap && pointNum < c->pointNum)
      ++rank;
    else if (c->lap == lap && c->currentRankWaypoint == currentRankWaypoint && c->distance >= distance)
      ++rank;
  }
}

void Zelk_AICarController::RestPos() {
  if (rigid) {
    rigid->setVelocity({});
    // A car put back after rolling over must not keep tumbling.
    rigid->setAngularVelocity({});
  }
  // A police car is taken out of the race view instead of being put back on the line.
  if (isPolice) {
    if (RaceLinks* race = RaceLinks::of(object())) race->HideCar(*this);
    return;
  }
  tx::SceneObject* wp = RankWaypoint(currentRankWaypoint);
  if (!wp) {
    tx::Log::warning("'" + object().name + "' cannot be put back: no ranking waypoint " +
                     std::to_string(currentRankWaypoint));
    return;
  }
  tx::Quat rotation = wp->transform().rotation();
  // Waypoints face the forward direction, so a car racing backward is turned half round about the
  // vertical axis.
  if (!isForward) {
    tx::Vec3 e = wp->transform().eulerAngles();
    rotation = tx::Quat::euler(e.x, e.y + 180.0f, e.z);
  }
  // With a body the pose goes to the physics side, which moves the object; the transform is set
  // directly only where there is none.
  if (rigid) {
    rigid->setPosition(wp->transform().position());
    rigid->setRotation(rotation);
  } else {
    transform().setPosition(wp->transform().position());
    transform().setRotation(rotation);
  }
  if (RaceLinks* race = RaceLinks::of(object())) race->SetStartCameraPos();
}

tx::SceneObject* Zelk_AICarController::GetBackPoint(tx::LayerMask lm) {
  const int n = RankWaypointCount();
  tx::Scene* scene = object().scene();
  if (n == 0 || !scene) return nullptr;
  tx::PhysicsWorld& world = scene->extension<tx::PhysicsWorld>();
  // Tries the current waypoint and up to three before it, and takes the first with nothing of the
  // given layers within 5 m. If all are occupied the result is null, which the caller has to
  // handle.
  for (int k = 0; k < 4; ++k) {
    int index = currentRankWaypoint - k;
    // Wraps once past the start: with 10 points, current 1 and k 3 give 8. On a very short line
    // the index can stay negative, and RankWaypoint then returns null.
    if (index < 0) index += n;
    tx::SceneObject* wp = RankWaypoint(index);
    if (!wp) continue;
    if (world.overlapSphere(wp->transform().position(), 5.0f, lm, tx::QueryTriggers::Ignore).empty())
      return wp;
  }
  return nullptr;
}

void Zelk_AICarController::describe(nlohmann::json& out) const {
  // The base class writes its part first; the race state is added to the same object.
  Component::describe(out);
  out["racername"] = racername;
  out["carname"] = carname;
  out["lap"] = lap;
  out["rank"] = rank;
  out["pointNum"] = pointNum;
  out["distance"] = distance;
  out["currentRankWaypoint"] = currentRankWaypoint;
  out["nextRankWaypoint"] = nextRankWaypoint;
  out["nextWaypoint"] = nextWaypoint;
  out["alltime"] = alltime;
  out["starttime"] = starttime;
  out["inBrakeZone"] = inBrakeZone;
  out["usefulling"] = usefulling;
  out["resetTime"] = resetTime;
}
