#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"
#include "engine/physics/Layers.h"
#include "game/data/GameDataGet.h"

namespace tx {
class NavAgent;
class RigidBody;
class TextLabel3D;
class Collider;
}  // namespace tx

class Zelk_CarControllerV3;
class AIWaypointsContainer;
class RankWaypointsContainer;
class Zelk_AIBrakeZone;

// The driver of every car. On an opponent it drives: a navigation agent on the front axle heads for
// the next point of its driving line, six rays steer round obstacles, brake zones slow it, nitro
// bottles boost it, and it backs out when stuck. On every car, the player's included, it keeps the
// race progress the ranking reads: laps, ranking waypoints passed and the distance to the next one.
// The player's copy stays disabled while the player drives; its bookkeeping and pickups still run.
class Zelk_AICarController : public tx::Component {
  TX_COMPONENT(Zelk_AICarController)
 public:
  enum class AIType { FollowWaypoints = 0, ChaseTarget = 1 };

  // What the driver's own pedals come to in one step (before they go to the car).
  struct Pedals {
    float steer = 0.0f;
    float gas = 0.0f;
    float brake = 0.0f;
  };

  tx::Ref<Zelk_CarControllerV3> carController;
  tx::Ref<tx::RigidBody> rigid;
  tx::Ref<AIWaypointsContainer> waypointsContainer;
  tx::Ref<tx::SceneObject> target;
  tx::Ref<RankWaypointsContainer> rankWaypointsContainer;
  tx::Ref<tx::SceneObject> nextRankWayTrans;
  bool isForward = true;
  int startRank = 0;
  int nextRankWaypoint = 1;
  int currentRankWaypoint = 0;
  int endRankWaypoint = 0;
  float distance = 0.0f;
  int pointNum = 0;
  int nextWaypoint = 0;
  AIType _AIType = AIType::FollowWaypoints;
  bool isRaycast = true;
  tx::LayerMask obstacleLayers = tx::kAllLayers;
  int wideRayLength = 20;
  int tightRayLength = 20;
  int sideRayLength = 3;
  // The feelers look every feelerInterval-th physics step and hold what they saw in between. The
  // drivers of a scene take turns in the order they first drive, so the field's rays spread evenly
  // over the steps. 1 looks every step.
  int feelerInterval = 3;
  float rayInput = 0.0f;
  bool raycasting = false;
  float resetTime = 0.0f;
  float steerInput = 0.0f;
  float gasInput = 0.0f;
  float brakeInput = 0.0f;
  bool limitSpeed = true;
  float maximumSpeed = 100.0f;
  bool smoothedSteer = true;
  float maximumSpeedInBrakeZone = 0.0f;
  bool inBrakeZone = false;
  int lapTemp = 0;
  int lap = 0;
  int rank = 0;
  int nextWaypointPassRadius = 40;
  bool ignoreWaypointNow = false;
  tx::Ref<tx::NavAgent> navigator;
  tx::Ref<tx::SceneObject> navigatorObject;
  bool starttime = false;
  float alltime = 0.0f;
  CarLevel cl = CarLevel::C;
  std::string racername;
  std::string carname;
  tx::Ref<tx::SceneObject> info;
  tx::Ref<tx::TextLabel3D> carRank;
  tx::Ref<tx::TextLabel3D> racerName;
  bool isPlayer = false;
  float triggerPoliceSpeed = 0.0f;
  bool isPolice = false;
  tx::Vec3 pos;
  tx::Vec3 v{0.0f, 0.0f, 1.0f};
  tx::Vec3 currentDir;
  bool isfrist = true;
  int ranktemp = -1;
  float usedFullTimer = 4.0f;
  bool usefulling = false;
  // Safety nets for a driver that has lost the track for good: after offRoadResetTime seconds with
  // no wheel on the road (thrown over a wall, off a bridge), or stuckResetTime seconds without passing
  // a ranking waypoint while it drives, the car is put back on the track. 0 switches a check off.
  float offRoadResetTime = 3.0f;
  float stuckResetTime = 8.0f;
  float offRoadTime = 0.0f;
  float noProgressTime = 0.0f;

  // Called by the race.
  void SetAiInfo(const std::string& racername, const std::string& carname, CarLevel cl, float maxspeed,
                 float acc);
  void SetRankWayPoint(RankWaypointsContainer* rankway, bool isForward, int lap, int startRank, int endRank,
                       int aiwaypoint, int currentRankWaypoint);
  void CalculateForwardDis();
  void CalculateRankForward(const std::vector<Zelk_AICarController*>& cars);
  void CalculateBackDis();
  void CalculateRankBack(const std::vector<Zelk_AICarController*>& cars);
  void UseFull();
  void RestPos();
  tx::SceneObject* GetBackPoint(tx::LayerMask lm);

  // The steps of one physics step, in order.
  void Navigation();
  void FixedRaycasts();
  // True when this physics step is the driver's turn to cast its feelers; counts the step.
  bool FeelersDue();
  void ApplyTorques();
  void Resetting();
  // The two safety nets (see offRoadResetTime, stuckResetTime).
  void LostTrackCheck();
  // True when a wheel stands on a collider tagged "Road".
  bool OnRoad() const;

  // The pedal rules of Navigation for one step, from the car's speed (km/h) and the steering the
  // navigator and the rays ask for.
  static Pedals DrivePedals(float speed, float navSteer, float rayInput, int direction,
                            bool ignoreWaypointNow, bool inBrakeZone, float maximumSpeedInBrakeZone,
                            bool changingGear);
  // Steering towards the navigator's desired velocity, given in the car's own frame.
  static float NavigatorSteer(const tx::Vec3& wish);
  // Gas after the top-speed fade: full up to 90 % of maximumSpeed, none from 100 %.
  static float LimitedGas(float gas, float speed, float maximumSpeed, bool limitSpeed);
  // Steering share of one ray that hit at `hitDistance` of its `length`, with weight w.
  static float RayShare(float w, float hitDistance, float length);

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onTriggerEnter(tx::Collider& other) override;
  void onTriggerExit(tx::Collider& other) override;
  void describe(nlohmann::json& out) const override;

 private:
  void UpdateNextWaypoint();
  void Pickup(tx::SceneObject& bottle, int nitro, bool aiAlwaysUses);
  // Signed distance of the nose to the plane of `waypoint` along its forward axis; `sign` -1 measures
  // along its backward axis.
  float PlaneDistance(const tx::SceneObject& waypoint, float sign) const;
  tx::SceneObject* RankWaypoint(int index) const;
  int RankWaypointCount() const;
  void LapChanged(bool finishedAtOrAbove);
  bool CanRank();

  // The brake zones the car is inside, latest last, with the number of its colliders in each. Zone
  // volumes may overlap where corners follow each other: leaving one keeps the car braking for the next.
  struct ZoneContact {
    tx::Ref<Zelk_AIBrakeZone> zone;
    int colliders = 0;
  };
  void RefreshBrakeZone();

  std::vector<ZoneContact> zones_;
  int feelerTurn_ = -1;  // taken at the first step the feelers run
  int feelerSteps_ = 0;
  int lastPointNum_ = 0;
  bool warnedUnranked_ = false;
};
