#include "content/scenes/Scenes.h"

#include "content/Content.h"
#include "content/cars/CarCatalog.h"
#include "content/cars/OpponentCatalog.h"
#include "content/menu/MenuLayouts.h"
#include "content/race/RaceScene.h"
#include "content/scenes/TrackDemo.h"
#include "content/ui/LoadingView.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "game/screens/GameInterfaceImp.h"
#include "game/screens/MenuView.h"
#include "game/screens/Sign.h"
#include "game/shell/GameContext.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UIAnimation.h"
#include "game/vehicles/PlayShare.h"

void registerScenes(const ContentOptions& options) {
  tx::engine().registerScene("Garage", [options](tx::Scene& s) { buildGarageScene(s, options); });
  registerRaceScenes(options);  // "1", "2", ...: the maps' scene ids
  // Developer scenes.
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
  // The tweens every screen of the menu asks for.
  scene.createObject("UIAnimation")->addComponent<UIAnimation>();
  buildShowroomStage(scene);
  // The message window is made before the screens (its canvas still draws over them): the title
  // initialises it when the title is created, which must not come before the window's own creation.
  buildMessageLayer(scene);
  // The menu's screens on one canvas, in the order they overlap (later ones on top). The title is
  // the scene's entry point: it opens the screen the last race asked for.
  tx::SceneObject& menu = *widgets::canvas(scene, "MenuCanvas", 10);
  tx::SceneObject* title = buildTitlePanel(menu);
  buildGaragePanel(menu, scene);
  buildMapPanel(menu, scene);
  buildShopPanel(menu);
  tx::SceneObject* sign = buildSignPanel(menu);
  buildSettingsPanel(menu);
  buildSidePanels(menu);
  // The race-loading screen sleeps until Play wakes it (the level map's `Load`); it covers the
  // menu's panels and lies under notices and the consent dialog.
  buildLoadingScreen(*widgets::canvas(scene, "LoadCanvas", 80))->setActive(false);
  buildPlatformObjects(scene);
  buildConsent(scene);

  // The title initialises the scene's message window and daily sign-in when it is created.
  if (auto* view = title ? title->getComponent<MenuView>() : nullptr) {
    if (sign) view->sign = sign->getComponentInChildren<Sign>(true);
    if (tx::SceneObject* messages = scene.find("MessageCanvas"))
      view->messageWindow = messages->getComponentInChildren<MessageWindow>(true);
  }
}
