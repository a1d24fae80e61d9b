#pragma once

struct ContentOptions;

namespace tx {
class Scene;
class SceneObject;
}  // namespace tx

// The scenes in build-index order; the options reach every builder as a parameter.
void registerScenes(const ContentOptions& options);

// The application root object (root component and sound service), as every first scene carries it.
tx::SceneObject* buildRootObject(tx::Scene& scene, const ContentOptions& options);

// The Android-side receiver and sender every scene that talks to it carries.
void buildPlatformObjects(tx::Scene& scene);
// The message window (notices, confirmations, gifts) on a canvas of its own.
void buildMessageLayer(tx::Scene& scene);
// The advertising consent check and its dialog.
void buildConsent(tx::Scene& scene);

// The garage's showroom: light, camera, floor and the current car on a turntable.
void buildShowroom(tx::Scene& scene);

// The menu scene.
void buildGarageScene(tx::Scene& scene, const ContentOptions& options);

// Developer scenes, registered after the game's own (start one with --scene NAME).
void buildUiProbeScene(tx::Scene& scene, const ContentOptions& options);
void buildRewardProbeScene(tx::Scene& scene, const ContentOptions& options);
