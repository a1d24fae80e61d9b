/*
 * Builds the garage's stage and puts the player's current car on it. buildShowroom creates the
 * light, camera, floor and disc at once; the car follows in ShowroomTurntable's onStart, which
 * reads the current choice from the managers. The car is picked only there, so a later change of
 * currentCar does not swap the model.
 */
#include "content/scenes/Scenes.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/data/CarManager.h"
#include "game/shell/GameContext.h"
#include "game/vehicles/PlayShare.h"

namespace {

// Puts the current car on the turntable and turns it slowly, as the garage shows it.
class ShowroomTurntable : public tx::Component {
  TX_COMPONENT(ShowroomTurntable)
 public:
  float degreesPerSecond = 12.0f;

  void onStart() override {
    // Without the managers or a current car the stage simply stays empty.
    if (!CarManager::Instance || !CarManager::Instance->currentCar || !GameContext::gameContext) return;
    int id = CarManager::Instance->currentCar->ID();
    const auto& prefabs = GameContext::gameContext->prefabs;
    // The car's ID doubles as the index into prefabs, so both must keep the same order; an ID
    // outside the list or an entry without a model shows no car.
    if (id < 0 || id >= static_cast<int>(prefabs.size()) || !prefabs[static_cast<size_t>(id)].model) return;
    tx::SceneObject* car = tx::engine().instantiate(prefabs[static_cast<size_t>(id)].model->object(), &transform());
    car->transform().setLocalPosition({0, 0.05f, 0});
    car->transform().setLocalRotation({});
  }
  // At 12 degrees per second a full turn takes 30 seconds, whatever the frame rate.
  void onFrame() override { transform().rotate(tx::Vec3::up(), degreesPerSecond * tx::clock().deltaTime); }
};

tx::MaterialRef paint(const char* name, tx::Color c) {
  auto m = std::make_shared<tx::Material>(name);
  m->setColor("_DiffuseColor", c);
  return m;
}

}  // namespace

void buildShowroom(tx::Scene& scene) {
  tx::SceneObject* sun = scene.createObject("Sun");
  sun->transform().setRotation(tx::Quat::euler(50, -30, 0));
  auto* light = sun->addComponent<tx::Light>();
  light->fog = false;

  tx::SceneObject* cam = scene.createObject("ShowroomCamera");
  cam->tag = "MainCamera";
  cam->transform().setPosition({4.6f, 1.9f, -5.4f});
  cam->transform().lookAt({0, 0.6f, 0});
  auto* camera = cam->addComponent<tx::Camera>();
  camera->fieldOfView = 42;
  camera->clearColor = {0.09f, 0.1f, 0.13f, 1};

  tx::SceneObject* floor = scene.createObject("Floor");
  // Half the floor's 0.1 thickness below zero, which brings its top to height 0.
  floor->transform().setPosition({0, -0.05f, 0});
  auto* fr = floor->addComponent<tx::MeshRenderer>();
  fr->mesh = tx::Mesh::box({40, 0.1f, 40});
  fr->setSharedMaterial(paint("showroom floor", {0.2f, 0.21f, 0.24f}));
  floor->addComponent<tx::BoxCollider>()->setSize({40, 0.1f, 40});

  tx::SceneObject* table = scene.createObject("Turntable");
  auto* tr = table->addComponent<tx::MeshRenderer>();
  tr->mesh = tx::Mesh::cylinder(3.4f, 0.08f, 48);
  tr->setSharedMaterial(paint("turntable", {0.32f, 0.34f, 0.38f}));
  // Only this child turns, and the car with it; the disc itself stands still.
  tx::SceneObject* carPos = table->createChild("CarPos");
  carPos->transform().setLocalPosition({0, 0.04f, 0});
  carPos->addComponent<ShowroomTurntable>();
}
