#pragma once

struct RaceSceneInfo;
namespace tx {
class Scene;
class SceneObject;
}  // namespace tx

// What a race scene's layouts carry for their triggers and traffic:
// - every layout's tutorial markers ("Zones/TriggerBrake<i>", "Zones/TriggerDift<i>") get their
//   trigger component (TriggerBrake, TriggerDift);
// - when the raced layout has traffic lanes, each "TrafficWays/<k>" becomes a TrafficWaysCotainer, and
//   the root object "EasyAISpawn" carries the spawner with the traffic kinds, the police car, the
//   siren, the lanes and the layout's "Items" (removed on a map with traffic).
// Called by buildRaceScene after the layouts; returns the spawner's object, or none.
tx::SceneObject* buildTrafficLayout(tx::Scene& scene, const RaceSceneInfo& info);
