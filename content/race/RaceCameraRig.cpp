// The race camera rig as an editor would hold it: Zelk_Camera on the root, the rolled pivot under it,
// the lens below that with its speed blur, the roadside camera beside it, and the crash clips.
#include "content/race/RaceLayouts.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/ui/CameraEffects.h"
#include "game/vehicles/Zelk_Camera.h"

namespace {

// What the player's car hits, by the sound it makes (assets/Sound, scripts/sounds/crashes.sh).
constexpr const char* kCrashIron = "Sound/crash_tie";         // railings and fences, "Tie"
constexpr const char* kCrashWood = "Sound/crash_wood";        // crates and boards, "Mutou"
constexpr const char* kCrashBarrier = "Sound/crash_barrier";  // road blocks, "LuZhang"
constexpr const char* kCrashCar = "Sound/crash_car";          // other cars and walls, "AI" and "Wall"

}  // namespace

tx::SceneObject* buildRaceCameraRig(tx::Scene& scene) {
  tx::SceneObject* rig = scene.createObject("RaceCamera");
  // Whole before it wakes, also when made in a live scene: the rig takes its lens when created.
  rig->setActive(false);
  auto* zelk = rig->addComponent<Zelk_Camera>();
  tx::SceneObject* pivot = rig->createChild("Pivot");
  tx::SceneObject* lens = pivot->createChild("Camera");
  lens->tag = "MainCamera";
  auto* cam = lens->addComponent<tx::Camera>();
  cam->fieldOfView = zelk->targetFieldOfView;
  cam->nearClip = Zelk_Camera::kNearClip;
  cam->farClip = Zelk_Camera::kFarClip;
  // Shown while a boost burns and the blur setting is on (the race controller switches it).
  lens->addComponent<RadialBlurEffect2>()->setEnabled(false);
  zelk->pivot = pivot;
  zelk->cam = cam;

  // The roadside camera of the results' view cycle; off until the cycle picks it.
  tx::SceneObject* roadside = scene.createObject("FixedCamera");
  auto* fixed = roadside->addComponent<Zelk_FixedCamera>();
  fixed->setEnabled(false);
  zelk->fixedCam = fixed;

  tx::ResourceStore& store = tx::ResourceStore::get();
  zelk->carColTie = store.load<tx::AudioClip>(kCrashIron);
  zelk->carColMutou = store.load<tx::AudioClip>(kCrashWood);
  zelk->carColLuZhang = store.load<tx::AudioClip>(kCrashBarrier);
  zelk->carColCar = store.load<tx::AudioClip>(kCrashCar);
  rig->setActive(true);
  return rig;
}
