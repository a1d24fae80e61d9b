#include "content/scenes/Scenes.h"

#include "content/Content.h"
#include "engine/core/Engine.h"
#include "game/shell/GameContext.h"

void registerScenes() {
  tx::engine().registerScene("Garage", buildGarageScene);
}

tx::SceneObject* buildRootObject(tx::Scene& scene) {
  tx::SceneObject* root = scene.createObject("GameContext");
  auto* ctx = root->addComponent<GameContext>();
  ctx->isTest = contentOptions().testMode;
  return root;
}

void buildGarageScene(tx::Scene& scene) { buildRootObject(scene); }
