/*
 * Sets up the light and camera for watching one moving object. addDemoCamera places the camera
 * behind the target once, then DemoChaseCamera eases it towards its wanted spot in each late
 * frame. With a null target the camera stays where it was created.
 */
#include "content/scenes/DemoCamera.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

namespace {

// Trails the target at a fixed distance and height, easing after it so bumps do not shake the view.
class DemoChaseCamera : public tx::Component {
  TX_COMPONENT(DemoChaseCamera)
 public:
  tx::Ref<tx::SceneObject> target;
  float distance = 9.0f;
  float height = 3.2f;
  float lookHeight = 1.0f;
  float follow = 4.0f;  // how quickly the camera catches up, per second

  void onCreate() override { tx::AudioSystem::get().setListener(&object()); }
  void onLateFrame() override {
    if (!target) return;
    const tx::Transform& t = target->transform();
    tx::Vec3 forward = tx::Vec3::projectOnPlane(t.forward(), tx::Vec3::up()).normalized();
    // A target pointing straight up or down projects to almost nothing; the world's forward then
    // keeps the camera at its distance.
    if (forward.sqrLength() < 1e-6f) forward = tx::Vec3::forward();
    tx::Vec3 wanted = t.position() - forward * distance + tx::Vec3::up() * height;
    // Makes the easing independent of frame rate: at follow 4, a quarter second closes about 63%
    // of the gap to a resting target, in one step or many.
    float k = 1.0f - std::exp(-follow * tx::clock().deltaTime);
    tx::Vec3 pos = tx::Vec3::lerp(transform().position(), wanted, k);
    transform().setPosition(pos);
    transform().lookAt(t.position() + tx::Vec3::up() * lookHeight);
  }
};

}  // namespace

void addDemoCamera(tx::Scene& scene, tx::SceneObject* target) {
  tx::SceneObject* sun = scene.createObject("Sun");
  sun->transform().setRotation(tx::Quat::euler(55, -35, 0));
  sun->addComponent<tx::Light>();

  tx::SceneObject* cam = scene.createObject("DemoCamera");
  cam->tag = "MainCamera";
  auto* camera = cam->addComponent<tx::Camera>();
  camera->fieldOfView = 60;
  camera->farClip = 1500;
  auto* chase = cam->addComponent<DemoChaseCamera>();
  chase->target = target;
  if (target) {
    const tx::Transform& t = target->transform();
    // Starts at the chase distance and height, so the view does not glide in from the origin.
    cam->transform().setPosition(t.position() - t.forward() * chase->distance + tx::Vec3::up() * chase->height);
    cam->transform().lookAt(t.position());
  }
}
