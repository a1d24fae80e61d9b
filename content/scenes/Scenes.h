#pragma once

namespace tx {
class Scene;
class SceneObject;
}  // namespace tx

void registerScenes();

// The application root object (root component and sound service), as every first scene carries it.
tx::SceneObject* buildRootObject(tx::Scene& scene);

// The menu scene.
void buildGarageScene(tx::Scene& scene);

// Developer scenes, registered after the game's own (start one with --scene NAME).
void buildUiProbeScene(tx::Scene& scene);
