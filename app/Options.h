#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/WallClock.h"

// Command-line options of `tarvix`.
struct Options {
  bool headless = false;
  bool help = false;
  std::optional<int64_t> frames;     // stop after this many frames
  std::string prefsPath;             // empty: the user's data directory
  uint64_t seed = 1;
  std::string assetsDir;             // empty: the built-in assets folder
  bool testMode = false;             // sets isTest on the root
  bool printPrefs = false;           // print the whole preference store as JSON at exit
  float timeStep = 1.0f / 60.0f;     // headless frame step in seconds
  std::string script;                // automation script (headless; in the window for a screenshot)
  std::string scene;                 // start in this scene instead of the first
  int trackDemo = -1;                // track demo scene number
  std::optional<int64_t> race;       // race this map (an id of the map list) from the menu scene
  bool autopilot = false;            // the player's car drives itself from the green light
  int windowWidth = 1280, windowHeight = 720;
  bool fullscreen = false;
  bool mute = false;
  std::string screenshot;            // write a PNG after `frames` frames (or the script's last) and exit
  std::optional<float> adSeconds;    // simulated advert length
  bool adDecline = false;
  bool eea = false;
  std::optional<tx::DateTime> now;  // the device's date and time at start (the clock runs on from it)
};

// Parses argv; on a bad option returns false and puts the reason in `error`.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usageText();
