// What the game switches and triggers on a car: handling presets, AI nitro, the grid hold, the collision
// response, contact sparkles and the car's sounds.
#include <algorithm>
#include <limits>

#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/shell/PoolManager.h"
#include "game/common/Tag.h"
#include "game/vehicles/RaceLinks.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_CreateAudioSource.h"
#include "game/vehicles/Zelk_WheelCollider.h"

namespace {

// Stands in for a missing upper limit, so that clamp only enforces the lower one.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr const char* kSparklePool = "Contact Sparkles 1";

// Raises but never lowers: 5000 with floor 10000 becomes 10000, while 12000 stays. A preset built
// on this does not undo a stiffer one applied before it: anti-roll bars raised to 50000 by SetFun
// remain so after SetRacing.
float atLeast(float value, float floor) { return tx::clamp(value, floor, kInf); }

}  // namespace

// ---- Handling presets ----------------------------------------------------------------------------------

namespace {
// Runs the wheel half of a preset and skips wheels that are not assigned.
template <class F>
void eachWheelForPreset(Zelk_CarControllerV3& car, F&& f) {
  for (Zelk_WheelCollider* w : {car.FrontRightWheelCollider.get(), car.FrontLeftWheelCollider.get(),
                                car.RearRightWheelCollider.get(), car.RearLeftWheelCollider.get()})
    if (w) f(*w);
}
}  // namespace

// Leaves ABS, ESP and the helpers as they were, so the result depends on the template or on the
// preset applied before.
void Zelk_CarControllerV3::SetSimulator() {
  eachWheelForPreset(*this, [](Zelk_WheelCollider& w) { w.SetSimulator(); });
  behaviorType = BehaviorType::Simulator;
  antiRollFrontHorizontal = atLeast(antiRollFrontHorizontal, 2500.0f);
  antiRollRearHorizontal = atLeast(antiRollRearHorizontal, 2500.0f);
}

void Zelk_CarControllerV3::SetRacing() {
  eachWheelForPreset(*this, [](Zelk_WheelCollider& w) { w.SetRacing(); });
  behaviorType = BehaviorType::Racing;
  ABS = true;
  ESP = true;
  steeringHelper = true;
  tractionHelper = true;
  // The strengths are pulled into a range, not fixed: the default 0.1 rises to 0.25, while 0.6
  // stays.
  steerHelperLinearVelStrength = tx::clamp(steerHelperLinearVelStrength, 0.25f, 1.0f);
  steerHelperAngularVelStrength = tx::clamp(steerHelperAngularVelStrength, 0.25f, 1.0f);
  tractionHelperStrength = tx::clamp(tractionHelperStrength, 0.25f, 1.0f);
  antiRollFrontHorizontal = atLeast(antiRollFrontHorizontal, 10000.0f);
  antiRollRearHorizontal = atLeast(antiRollRearHorizontal, 10000.0f);
  // Puts the player's torque back to the upgrade value, which also drops a raise made by SetDrift.
  // initialEngineTorque must be filled in before this runs, since 0 would leave the car without
  // drive. AI cars keep their current torque.
  if (!AIController) engineTorque = initialEngineTorque;
}

// With ABS off, ApplyBrakeTorque passes the full torque on whatever the slip. Engine torque and
// steering lock are left alone.
void Zelk_CarControllerV3::SetSemiArcade() {
  eachWheelForPreset(*this, [](Zelk_WheelCollider& w) { w.SetSemiArcade(); });
  behaviorType = BehaviorType::SemiArcade;
  ABS = false;
  ESP = false;
  steeringHelper = true;
  tractionHelper = true;
  steerHelperLinearVelStrength = tx::clamp(steerHelperLinearVelStrength, 0.5f, 1.0f);
  steerHelperAngularVelStrength = 1.0f;
  tractionHelperStrength = tx::clamp(tractionHelperStrength, 0.25f, 1.0f);
  antiRollFrontHorizontal = atLeast(antiRollFrontHorizontal, 10000.0f);
  antiRollRearHorizontal = atLeast(antiRollRearHorizontal, 10000.0f);
}

void Zelk_CarControllerV3::SetDrift() {
  eachWheelForPreset(*this, [](Zelk_WheelCollider& w) { w.SetDrift(); });
  behaviorType = BehaviorType::Drift;
  ABS = false;
  ESP = false;
  steeringHelper = true;
  tractionHelper = true;
  // With the default low-speed lock of 40 as well, the steering no longer narrows as the car gets
  // faster.
  highspeedsteerAngle = 40.0f;
  // The upper bound is maxspeed, so the range only makes sense for cars with a top speed of at
  // least 100 km/h.
  highspeedsteerAngleAtspeed = tx::clamp(highspeedsteerAngleAtspeed, 100.0f, maxspeed);
  // Lets ApplySteering add the drift angle to the driver's input in every gear but index 0.
  applyCounterSteering = true;
  // Lifts the default 3000 Nm to 5000; stronger engines keep their value.
  engineTorque = atLeast(engineTorque, 5000.0f);
  antiRollFrontHorizontal = atLeast(antiRollFrontHorizontal, 3500.0f);
  antiRollRearHorizontal = atLeast(antiRollRearHorizontal, 3500.0f);
}

void Zelk_CarControllerV3::SetFun() {
  eachWheelForPreset(*this, [](Zelk_WheelCollider& w) { w.SetFun(); });
  behaviorType = BehaviorType::Fun;
  ABS = false;
  ESP = false;
  steeringHelper = true;
  tractionHelper = true;
  steerHelperLinearVelStrength = tx::clamp(steerHelperLinearVelStrength, 0.5f, 1.0f);
  steerHelperAngularVelStrength = 1.0f;
  // The default high-speed lock of 15 degrees becomes 30, so the car still turns sharply at speed.
  highspeedsteerAngle = tx::clamp(highspeedsteerAngle, 30.0f, 50.0f);
  highspeedsteerAngleAtspeed = tx::clamp(highspeedsteerAngleAtspeed, 100.0f, maxspeed);
  antiRollFrontHorizontal = atLeast(antiRollFrontHorizontal, 50000.0f);
  antiRollRearHorizontal = atLeast(antiRollRearHorizontal, 50000.0f);
}

// Each setter writes behaviorType back to the value that chose it, so calling this again picks the
// same preset.
void Zelk_CarControllerV3::ApplyBehavior() {
  switch (behaviorType) {
    case BehaviorType::Simulator:
      SetSimulator();
      break;
    case BehaviorType::Racing:
      SetRacing();
      break;
    case BehaviorType::SemiArcade:
      SetSemiArcade();
      break;
    case BehaviorType::Drift:
      SetDrift();
      break;
    case BehaviorType::Fun:
      SetFun();
      break;
    case BehaviorType::Custom:
      break;  // the template's own values
  }
}

// ---- AI nitro and the grid hold ------------------------------------------------------------------------

void Zelk_CarControllerV3::AIUseFull() {
  // The boosts are added to the current values, so every call needs exactly one AIUseFullOver. Two
  // starts in a row would take 220 km/h to 260, and a single end would leave 240.
  maxspeed += 20.0f;
  // The AI driver keeps its own speed limit, which has to follow or it would hold the car at the
  // old one.
  if (aiCarController) aiCarController->maximumSpeed = maxspeed;
  maxEngineRPM += 1000.0f;
  engineTorque += 3000.0f;
  setFlame(Flame1, true);
}

void Zelk_CarControllerV3::AIUseFullOver() {
  // Subtracts the same amounts as AIUseFull adds; change both together, or each nitro shifts the
  // car's values for good.
  maxspeed -= 20.0f;
  if (aiCarController) aiCarController->maximumSpeed = maxspeed;
  maxEngineRPM -= 1000.0f;
  engineTorque -= 3000.0f;
  setFlame(Flame1, false);
}

void Zelk_CarControllerV3::Run(bool b) {
  // Braking rewrites the brakes every step, so the hold lasts while this component is disabled.
  const float torque = b ? 0.0f : 10000.0f;
  // Writes the torque straight to the wheels, past ApplyBrakeTorque, so ABS cannot release the
  // hold.
  for (Zelk_WheelCollider* w : wheelsInOrder())
    if (w && w->wheelCollider) w->wheelCollider->setBrakeTorque(torque);
}

// ---- Sounds ---------------------------------------------------------------------------------------------

void Zelk_CarControllerV3::SoundsInitialize() {
  // AI cars get no sources from here; EngineSound and onCollisionEnter return early for them as
  // well.
  if (AIController) return;
  tx::SceneObject& car = object();
  engineSoundOn = Zelk_CreateAudioSource::NewAudioSource(car, "Engine Sound On AudioSource", 0, 0, 0,
                                                         engineClipOn, true, true, false);
  NOSSound = Zelk_CreateAudioSource::NewAudioSource(car, "NOS Sound AudioSource", 0, 0, 1, nosClip, true,
                                                    false, false);
  // Created without a clip because onCollisionEnter picks one for each hit.
  crashSound = Zelk_CreateAudioSource::NewAudioSource(car, "Crash Sound AudioSource", 0, 0, 1, nullptr, false,
                                                      false, false);
}

void Zelk_CarControllerV3::EngineSound() {
  if (AIController || !engineSoundOn) return;
  tx::AudioSource& s = *engineSoundOn;
  // Starts the loop again if it has stopped, but only with a clip and an active source.
  if (!s.isPlaying() && s.clip && s.isActiveAndEnabled()) s.play();
  const float dt = tx::clock().deltaTime;
  // The target follows the gas, so lifting off fades the engine to silence.
  s.volume = tx::lerp(s.volume, _gasinput * Zelk_CreateAudioSource::SoundVolume() * maxEngineSoundVolume,
                      dt * 10.0f);
  // Pitch depends on rpm over a fixed 7000, not over maxEngineRPM: 3500 rpm aims at 1.25 with the
  // default range of 0.75 to 1.75.
  s.pitch =
      tx::lerp(s.pitch, tx::lerp(minEngineSoundPitch, maxEngineSoundPitch, engineRPM / 7000.0f), dt * 50.0f);
}

// ---- Collisions -----------------------------------------------------------------------------------------

void Zelk_CarControllerV3::DamageInit() {
  // Emptied first, so that a second call does not list old sparkles next to the new ones.
  contactSparkeList.clear();
  PoolManager* pools = PoolManager::Instance();
  if (!pools || !pools->HasObject(kSparklePool)) return;
  for (int i = 0; i < maximumContactSparkle; ++i) {
    tx::SceneObject* fx = pools->GetObject(kSparklePool);
    // A pool that runs short just leaves the car with fewer sparkles.
    if (!fx) break;
    fx->transform().setPosition(transform().position());
    fx->transform().setRotation(transform().rotation());
    if (allContactParticles) fx->transform().setParent(&allContactParticles->transform());
    auto* ps = fx->getComponent<tx::ParticleSystem>();
    if (!ps) continue;
    // Stopped and cleared because CollisionParticles takes a system that is not playing as free.
    ps->stop();
    ps->clear();
    contactSparkeList.emplace_back(ps);
  }
}

void Zelk_CarControllerV3::CollisionParticles(const tx::Vec3& contactPoint) {
  for (auto& ps : contactSparkeList) {
    if (!ps) continue;
    // A sparkle still playing ends the whole search, so a running burst is not moved to the new
    // contact point.
    if (ps->isPlaying()) return;
    ps->transform().setPosition(contactPoint);
    ps->play();
  }
}

void Zelk_CarControllerV3::onCollisionEnter(const tx::Collision& collision) {
  // The empty check also protects the read of the first contact further down. Hits rejected here
  // are not counted by the race either.
  if (collision.contacts.empty() || collision.relativeVelocity.length() < minimumCollisionForce ||
      AIController)
    return;

  // While the last crash still sounds, a new hit brings neither sound nor sparkles, yet it is
  // still counted at the end.
  if (crashSound && !crashSound->isPlaying()) {
    // What was hit: the collider's own tag, else the tag of the body it belongs to.
    std::string tag = collision.object().tag;
    if (tag == "Untagged" && collision.rigidbody) tag = collision.rigidbody->object().tag;
    RaceLinks* race = RaceLinks::of(object());
    std::optional<CrashClips> raceClips = race ? race->GetCrashClips() : std::nullopt;
    CrashClips clips;
    if (raceClips) {
      clips = *raceClips;
    } else {
      // Outside a race, or when the race has no clips, the car's own crash clip serves for every
      // tag.
      clips.carColMutou = clips.carColTie = clips.carColCar = clips.carColLuZhang = crashClip;
    }
    bool sparkles = false;
    // A tag that matches no branch leaves lastCrashClip_ as it was, so the clip of the previous
    // hit plays again. If none has been chosen yet it is null, and the check before play keeps the
    // source silent.
    if (tag == Tag::Mutou) {
      lastCrashClip_ = clips.carColMutou;
    } else if (tag == Tag::Tie) {
      lastCrashClip_ = clips.carColTie;
      sparkles = true;
    } else if (tag == Tag::AI || tag == Tag::Wall) {
      lastCrashClip_ = clips.carColCar;
      sparkles = true;
    } else if (tag == Tag::LuZhang) {
      lastCrashClip_ = clips.carColLuZhang;
    }
    if (sparkles) CollisionParticles(collision.contacts.front().point);
    if (crashSound->clip != lastCrashClip_) crashSound->clip = lastCrashClip_;
    crashSound->volume = Zelk_CreateAudioSource::SoundVolume();
    if (crashSound->clip && crashSound->isActiveAndEnabled()) crashSound->play();
  }
  // Stands outside the sound block, so the count does not depend on a crash source being present
  // or idle.
  if (RaceLinks* race = RaceLinks::of(object())) race->CountCollision();
}
