#pragma once
#include <memory>

struct TrackCatalog;

// What an editor would hold: scenes, object templates, data the game is built from.
struct ContentOptions {
  bool testMode = false;  // isTest on the root object
  int trackDemo = -1;
  // The race tracks found in the assets folder; registerContent fills it in.
  std::shared_ptr<const TrackCatalog> tracks;
};

// Registers every scene (the menu scene "Garage" first: build index 0) and every object template,
// and hands the game tables the race scenes that exist (the tracks in the assets folder), against
// which the map table is checked when it loads. A broken track asset becomes a table load error.
void registerContent(const ContentOptions& options);
