#pragma once

namespace tx {
class Scene;
class SceneObject;
}  // namespace tx

// A sun and a chase camera that follows `target` (the track demo's view); the sound listener rides
// with the camera.
void addDemoCamera(tx::Scene& scene, tx::SceneObject* target);
