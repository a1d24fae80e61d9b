#pragma once

namespace tx {
class SceneObject;
}

// The race-loading screen under `canvas`, with its LoadImg wired: the map picture over the whole
// screen, the map's name, description and three-star coins, a tip and the loading bar. Map
// pictures are the sprites "sprites/loading/<scene number>" when they exist. Returns the root.
tx::SceneObject* buildLoadingScreen(tx::SceneObject& canvas);
