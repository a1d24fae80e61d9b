/*
 * Keeps a race supplied with traffic and police cars, reusing parked ones. onCreate fills the
 * traffic pool and switches the spawner off, and Launch must switch it on and name the player
 * before onFrame does anything. From there SpawnEasyCar chooses lane points and GetCar moves a
 * pooled car to each, while SpawnPoliceCar reuses an inactive police car or copies the template.
 * The two HideCar overloads take cars back. The active counts are raised on spawning and lowered
 * on hiding, and they are what holds the spawner to its limits.
 */
#include "game/vehicles/EasyAISpawn.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game/vehicles/AI_Traffic.h"
#include "game/vehicles/TrafficWaysCotainer.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_CreateAudioSource.h"

namespace {

// Returns null for an empty list, and also when the chosen entry is itself empty, so callers must
// test the result.
template <class T>
T* randomOf(const std::vector<tx::Ref<T>>& list) {
  if (list.empty()) return nullptr;
  return list[static_cast<size_t>(tx::Random::range(0, static_cast<int>(list.size())))].get();
}

// Puts a car at a pose with no motion left from before.
void placeAt(tx::SceneObject& car, tx::RigidBody* body, const tx::Vec3& pos, const tx::Quat& rot) {
  if (body) {
    body->setPosition(pos);
    body->setRotation(rot);
    body->setVelocity({});
    body->setAngularVelocity({});
  } else {
    car.transform().setPosition(pos);
    car.transform().setRotation(rot);
  }
}

}  // namespace

tx::SceneObject* EasyAISpawn::RaceCamera() {
  Zelk_Camera* rig = Zelk_Camera::Instance.get();
  return rig && rig->cam ? &rig->cam->object() : nullptr;
}

// Made on first use. The copies hang on this separate object, not on the spawner, which switches
// itself off at the end of onCreate.
tx::SceneObject* EasyAISpawn::Holder() {
  if (!holder_ && object().scene()) holder_ = object().scene()->createObject("Traffic");
  return holder_.get();
}

void EasyAISpawn::onCreate() {
  Instacne = this;
  tx::SceneObject* holder = Holder();
  for (const auto& kind : AICars) {
    if (!kind) continue;
    for (int i = 0; i < kCopiesPerKind; ++i) {
      tx::SceneObject* copy = tx::engine().instantiate(kind->object(), holder ? &holder->transform() : nullptr);
      copy->setActive(false);
      auto* car = copy->getComponent<AI_Traffic>();
      // AI_Traffic::HideSequence needs this link to return the car to the pool.
      car->easy_aiSpawn = this;
      easyAis_noActive.emplace_back(car);
    }
  }
  // Asleep until the race launches it.
  object().setActive(false);
}

void EasyAISpawn::onDestroy() {
  // Another spawner may have registered itself since, and its entry must stay.
  if (Instacne.get() == this) Instacne = nullptr;
}

void EasyAISpawn::describe(nlohmann::json& out) const {
  Component::describe(out);
  out["maxBusNum"] = maxBusNum;
  out["maxPoliceCar"] = maxPoliceCar;
  out["currentActiveBusNum"] = currentActiveBusNum;
  out["currentActivePoliceNum"] = currentActivePoliceNum;
  out["parked"] = easyAis_noActive.size();
  out["polices"] = polices.size();
}

void EasyAISpawn::Launch(Zelk_AICarController& player, int maxBusNum_, int maxPoliceNum) {
  // onCreate left the object inactive, so no frame updates reach it before this.
  object().setActive(true);
  maxBusNum = maxBusNum_;
  maxPoliceCar = maxPoliceNum;
  playerAICarControll = &player;
  if (maxBusNum > 0) {
    if (daoju) tx::engine().destroy(daoju.get());
  } else {
    for (auto& car : easyAis_noActive)
      if (car) tx::engine().destroy(&car->object());
    easyAis_noActive.clear();
  }
}

void EasyAISpawn::onFrame() {
  Zelk_AICarController* player = playerAICarControll.get();
  if (!player) return;
  // Tested each frame, outside the traffic timer, so police can join on successive frames until
  // the limit is reached.
  if (currentActivePoliceNum < maxPoliceCar && player->carController &&
      player->carController->CurrentSpeed > player->triggerPoliceSpeed)
    SpawnPoliceCar(*player);

  timer += tx::clock().deltaTime;
  if (timer > kSpawnInterval) {
    // Reset before the other tests, so an attempt that fails for want of a camera or a free place
    // waits a full interval.
    timer = 0.0f;
    if (currentActiveBusNum < maxBusNum)
      if (tx::SceneObject* camera = RaceCamera()) SpawnEasyCar(*camera, player->currentRankWaypoint);
  }
}

void EasyAISpawn::SpawnEasyCar(const tx::SceneObject& camera, int playCurrentPoint) {
  // With a limit of 8 and 6 cars out, the allowance is 2; with none out it would be 5, the cap per
  // attempt.
  const int allowance = std::min(maxBusNum - currentActiveBusNum, kMaxCarsPerAttempt);
  temp.clear();
  // Takes one random lane from each direction and pools the points both offer.
  for (const auto* lanes : {&Z_twc, &F_twc})
    if (TrafficWaysCotainer* lane = randomOf(*lanes))
      for (const auto& p : lane->GetPoint(camera, playCurrentPoint)) temp.push_back(p);
  // Drops random candidates until the allowance is met, so the cars don't gather at the front of
  // the list. The lower bound of 0 covers a count already above the limit.
  while (!temp.empty() && static_cast<int>(temp.size()) > std::max(allowance, 0))
    temp.erase(temp.begin() + tx::Random::range(0, static_cast<int>(temp.size())));
  for (const auto& p : temp)
    if (p) GetCar(*p);
}

void EasyAISpawn::GetCar(tx::SceneObject& point) {
  // Destroyed cars are dropped first, so the random pick below can rely on a live one.
  std::erase_if(easyAis_noActive, [](const tx::Ref<AI_Traffic>& c) { return !c; });
  if (easyAis_noActive.empty()) {
    if (!warnedEmptyPool_) tx::Log::warning("EasyAISpawn: no parked traffic car left for the lanes");
    warnedEmptyPool_ = true;
    return;
  }
  // Finds the lane that holds the point. forward stays true while the Z_twc lanes are searched and
  // turns false for F_twc, so it becomes the driving direction given to the car.
  TrafficWaysCotainer* lane = nullptr;
  int index = -1;
  bool forward = true;
  for (const auto* lanes : {&Z_twc, &F_twc}) {
    for (const auto& l : *lanes)
      if (l && (index = l->IndexOf(point)) >= 0) {
        lane = l.get();
        break;
      }
    if (lane) break;
    forward = false;
  }
  if (!lane) {
    tx::Log::warning("EasyAISpawn: point '" + point.name + "' is on no traffic lane");
    return;
  }
  // Counted only once both a car and a lane are certain, so the early returns above leave the
  // count right.
  ++currentActiveBusNum;
  const size_t pick = static_cast<size_t>(tx::Random::range(0, static_cast<int>(easyAis_noActive.size())));
  AI_Traffic* car = easyAis_noActive[pick].get();
  // The car is moved while still inactive; SetWayAndNextNode then activates it, so it doesn't show
  // up where it was parked.
  placeAt(car->object(), car->myRigidbody ? car->myRigidbody.get() : car->getComponent<tx::RigidBody>(),
          point.transform().position(), point.transform().rotation());
  car->SetWayAndNextNode(*lane, index, forward);
  easyAis_noActive.erase(easyAis_noActive.begin() + static_cast<std::ptrdiff_t>(pick));
  // The car may have been parked with its body hidden by a blink, so the body is shown again.
  if (car->renderer) car->renderer->setActive(true);
}

void EasyAISpawn::HideCar(AI_Traffic& car) {
  // Two hide sequences ending together must not pool one car twice.
  for (const auto& parked : easyAis_noActive)
    if (parked.get() == &car) return;
  currentActiveBusNum = std::max(0, currentActiveBusNum - 1);
  easyAis_noActive.emplace_back(&car);
  // Comes after the bookkeeping because deactivation ends the routines running on the car.
  car.object().setActive(false);
}

void EasyAISpawn::SpawnPoliceCar(Zelk_AICarController& target) {
  tx::SceneObject* p = target.GetBackPoint(lm);
  if (!p || !target.carController) return;
  // Counted ahead of the search for a car, so the exit for a missing template below has to take it
  // back.
  ++currentActivePoliceNum;
  const tx::Vec3 at = p->transform().position() + p->transform().forward() * kPoliceAhead;
  const tx::Quat rot = p->transform().rotation();

  // An inactive car from an earlier chase is preferred; a new copy is made only when all known
  // ones are out, so polices grows no larger than needed.
  Zelk_AICarController* police = nullptr;
  for (const auto& c : polices)
    if (c && !c->object().activeSelf()) {
      police = c.get();
      police->object().setActive(true);
      placeAt(police->object(), police->rigid.get(), at, rot);
      break;
    }
  if (!police) {
    if (!PoliceCar) {
      tx::Log::error("EasyAISpawn: no police car template");
      --currentActivePoliceNum;
      return;
    }
    tx::SceneObject* holder = Holder();
    tx::SceneObject* copy =
        tx::engine().instantiate(PoliceCar->object(), at, rot, holder ? &holder->transform() : nullptr);
    police = copy->getComponent<Zelk_AICarController>();
    polices.emplace_back(police);
    police->isPolice = true;
  }

  Zelk_CarControllerV3& chaser = *police->carController;
  const Zelk_CarControllerV3& quarry = *target.carController;
  police->target = &target.object();
  police->_AIType = Zelk_AICarController::AIType::ChaseTarget;
  // Set for reused cars too, since the player's figures may differ by now: a top speed of 200 km/h
  // gives the chaser 250.
  chaser.engineTorque = quarry.engineTorque + kPoliceTorque;
  chaser.maxspeed = quarry.maxspeed + kPoliceTopSpeed;
  // The driver gets the same limit as the vehicle, so the two agree on the top speed.
  police->maximumSpeed = chaser.maxspeed;
  police->setEnabled(true);
  chaser.setEnabled(true);
  chaser.Run(true);
  // A siren already sounding is left alone, so a second police car doesn't restart it.
  if (policeAudio && !policeAudio->isPlaying()) {
    policeAudio->volume = Zelk_CreateAudioSource::SoundVolume();
    policeAudio->play();
  }
}

void EasyAISpawn::HideCar(Zelk_AICarController& police) {
  // A repeated call for a car already out of the chase must not lower the count twice.
  if (!police.object().activeSelf()) return;
  currentActivePoliceNum = std::max(0, currentActivePoliceNum - 1);
  police.object().setActive(false);
  // The siren goes with the last police car.
  if (currentActivePoliceNum == 0 && policeAudio) policeAudio->stop();
}

void EasyAISpawn::HideDaoJu(tx::SceneObject& obj) { startRoutine(HideLater(&obj), "HideDaoJu"); }

// Holds a Ref by value, since the object may be destroyed before the delay is over.
tx::Routine EasyAISpawn::HideLater(tx::Ref<tx::SceneObject> obj) {
  co_await tx::seconds(hideDaojuTime);
  if (obj) obj->setActive(false);
}
