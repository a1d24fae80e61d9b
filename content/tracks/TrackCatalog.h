#pragma once
#include <string>
#include <vector>

#include "game/data/RaceScenes.h"

// The race tracks the assets folder holds: every tracks/trackN.json (N = 1, 2, ...: the race scene
// number), each loaded and checked, so a track added as a file is picked up without code changes.
struct TrackCatalogEntry {
  int scene = 0;
  std::string assetName;             // "tracks/track3"
  std::vector<std::string> layouts;  // layout names; the index is the map table's levelindex
};

struct TrackCatalog {
  std::vector<TrackCatalogEntry> tracks;  // the tracks that loaded, by ascending scene number
  std::vector<std::string> errors;        // one line per track that did not (file, line and column)

  // What the game tables are checked against.
  RaceScenes raceScenes() const;
};

// Finds and loads the tracks below the resource store's root. Failures are logged and listed.
TrackCatalog loadTrackCatalog();
