#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Layers.h"

namespace tx {
class AudioSource;
class SceneObject;
}  // namespace tx

class AI_Traffic;
class TrafficWaysCotainer;
class Zelk_AICarController;

// The traffic of a race scene, one per scene. At creation it makes five parked (inactive) copies of
// every traffic car kind and waits, switched off, for the race to launch it with the map's numbers.
// Then, every 6 s, it puts parked cars on lane points the player cannot see, up to maxBusNum at once,
// and while the player drives faster than their trigger speed it sends police cars after them from
// a free ranking waypoint behind, up to maxPoliceCar at once. Crashed traffic comes back to the pool;
// police cars come back when they roll over.
class EasyAISpawn : public tx::Component {
  TX_COMPONENT(EasyAISpawn)
 public:
  static inline tx::Ref<EasyAISpawn> Instacne;

  static constexpr int kCopiesPerKind = 5;
  static constexpr float kSpawnInterval = 6.0f;  // s between traffic attempts
  static constexpr int kMaxCarsPerAttempt = 5;
  static constexpr float kPoliceAhead = 3.0f;       // m ahead of the free waypoint
  static constexpr float kPoliceTorque = 2000.0f;   // N·m over the player's
  static constexpr float kPoliceTopSpeed = 50.0f;   // km/h over the player's

  std::vector<tx::Ref<AI_Traffic>> AICars;  // traffic car templates
  tx::Ref<Zelk_AICarController> PoliceCar;  // police car template
  tx::Ref<tx::AudioSource> policeAudio;     // the siren
  tx::Ref<tx::SceneObject> daoju;           // the layout's items: removed on a traffic map
  int maxBusNum = 2;
  int maxPoliceCar = 2;
  std::vector<tx::Ref<TrafficWaysCotainer>> Z_twc;  // lanes driven in index order
  std::vector<tx::Ref<TrafficWaysCotainer>> F_twc;  // lanes driven against it
  int currentActiveBusNum = 0;
  int currentActivePoliceNum = 0;
  std::vector<tx::Ref<AI_Traffic>> easyAis_noActive;  // the pool of parked traffic cars
  tx::Ref<Zelk_AICarController> playerAICarControll;
  tx::LayerMask lm = 0;  // what occupies a police spawn point
  float timer = 0.0f;
  std::vector<tx::Ref<tx::SceneObject>> temp;
  std::vector<tx::Ref<Zelk_AICarController>> polices;
  float hideDaojuTime = 5.0f;  // s

  // Switches the spawner on for a race: the player, the map's traffic and police counts. On a map with
  // traffic the items go; on one without, the parked traffic cars do.
  void Launch(Zelk_AICarController& player, int maxBusNum, int maxPoliceNum);
  // Puts parked cars on hidden free lane points from the player's rank waypoint on, at most as many as
  // the limit still allows (and five).
  void SpawnEasyCar(const tx::SceneObject& camera, int playCurrentPoint);
  // One police car behind the player, chasing them; nothing when no waypoint behind is free.
  void SpawnPoliceCar(Zelk_AICarController& target);
  // Puts one parked car on the point, on the lane the point belongs to.
  void GetCar(tx::SceneObject& point);
  // Back to the pool (a crashed traffic car) or out of the chase (a police car).
  void HideCar(AI_Traffic& car);
  void HideCar(Zelk_AICarController& police);
  // Hides the object hideDaojuTime later.
  void HideDaoJu(tx::SceneObject& obj);

  // The race camera's camera object, or none.
  static tx::SceneObject* RaceCamera();

  void onCreate() override;
  void onFrame() override;
  void onDestroy() override;
  void describe(nlohmann::json& out) const override;

 private:
  tx::Routine HideLater(tx::Ref<tx::SceneObject> obj);
  tx::SceneObject* Holder();
  tx::Ref<tx::SceneObject> holder_;
  bool warnedEmptyPool_ = false;
};
