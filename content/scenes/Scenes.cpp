#include "content/scenes/Scenes.h"

#include "content/Content.h"
#include "content/cars/CarCatalog.h"
#include "content/scenes/TrackDemo.h"
#include "content/cars/OpponentCatalog.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "game/shell/SoundManager.h"
#include "game/vehicles/PlayShare.h"
#include "engine/core/Engine.h"
#include "game/shell/GameContext.h"
#include "game/screens/GameInterfaceImp.h"

void registerScenes(const ContentOptions& options) {
  tx::engine().registerScene("Garage", [options](tx::Scene& s) { buildGarageScene(s, options); });
  tx::engine().registerScene("UiProbe", [options](tx::Scene& s) { buildUiProbeScene(s, options); });
  tx::engine().registerScene("RewardProbe", [options](tx::Scene& s) { buildRewardProbeScene(s, options); });
  registerTrackDemoScenes(options);
}

tx::SceneObject* buildRootObject(tx::Scene& scene, const ContentOptions& options) {
  tx::SceneObject* root = scene.createObject("GameContext");
  auto* ctx = root->addComponent<GameContext>();
  ctx->isTest = options.testMode;
  ctx->gameInterface = std::make_shared<GameInterfaceImp>();
  for (const CarLook& look : playerCarLooks()) {
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(playerCarTemplateName(look));
    CarPrefab prefab;
    if (PlayShare* model = tmpl && tmpl->root() ? tmpl->root()->getComponent<PlayShare>() : nullptr) {
      prefab.model = model;
      prefab.look = CarTemplateLook{model->object().name, tx::Color::white()};
      if (model->bodyMaterial && model->bodyMaterial->hasProperty("_DiffuseColor"))
        prefab.look->bodyColor = model->bodyMaterial->getColor("_DiffuseColor");
    }
    ctx->prefabs.push_back(std::move(prefab));
  }
  for (const CarSpec& spec : opponentCarSpecs()) {
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(opponentTemplateName(spec.name));
    if (tmpl && tmpl->root()) ctx->AICars.emplace_back(tmpl->root());
  }
  auto* sound = root->addComponent<SoundManager>();
  sound->ResDir = "Sound/";
  return root;
}

void buildGarageScene(tx::Scene& scene, const ContentOptions& options) {
  buildRootObject(scene, options);
  buildShowroom(scene);
  buildPlatformObjects(scene);
  buildMessageLayer(scene);
  buildConsent(scene);
}
