#pragma once
#include <map>
#include <string>
#include <vector>

// The race scenes the content ships, as the content reports them when it registers its scenes
// (before the tables are loaded). The game tables are checked against it: every map must race on a
// scene and a layout that exist.
struct RaceScenes {
  std::map<int, int> layoutCounts;  // scene id -> number of track layouts (levelindex 0..count-1)
  std::vector<std::string> errors;  // scenes whose asset cannot be read, one line each (file, line, column)
};
