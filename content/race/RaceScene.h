#pragma once
#include <string>

struct ContentOptions;

namespace tx {
class Scene;
}

// The race scenes: one per track of the assets folder, named by its number ("1", "2", ...) as the
// maps' scene ids name them. Each holds the application root, the race root GamePlay with every
// layout of the track (inactive until raced), the race camera rig, the start cameras and banners,
// the input, the race canvas with its panels, the platform objects and the message layer.
std::string raceSceneName(int sceneId);
// Registers the race scene of every track in options.tracks (or of the assets folder).
void registerRaceScenes(const ContentOptions& options);
void buildRaceScene(tx::Scene& scene, int sceneId, const ContentOptions& options);
