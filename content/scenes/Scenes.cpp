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

void registerScenes() {
  tx::engine().registerScene("Garage", buildGarageScene);
  tx::engine().registerScene("UiProbe", buildUiProbeScene);
  tx::engine().registerScene("RewardProbe", buildRewardProbeScene);
  registerTrackDemoScenes();
}

tx::SceneObject* buildRootObject(tx::Scene& scene) {
  tx::SceneObject* root = scene.createObject("GameContext");
  auto* ctx = root->addComponent<GameContext>();
  ctx->isTest = contentOptions().testMode;
  for (const CarLook& look : playerCarLooks()) {
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(playerCarTemplateName(look));
    ctx->prefabs.emplace_back(tmpl ? tmpl->root()->getComponent<PlayShare>() : nullptr);
  }
  for (const CarSpec& spec : opponentCarSpecs()) {
    auto tmpl = tx::ResourceStore::get().load<tx::ObjectTemplate>(opponentTemplateName(spec.name));
    if (tmpl && tmpl->root()) ctx->AICars.emplace_back(tmpl->root());
  }
  auto* sound = root->addComponent<SoundManager>();
  sound->ResDir = "Sound/";
  return root;
}

void buildGarageScene(tx::Scene& scene) {
  buildRootObject(scene);
  buildShowroom(scene);
  buildPlatformObjects(scene);
  buildMessageLayer(scene);
  buildConsent(scene);
}
