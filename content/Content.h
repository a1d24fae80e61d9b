#pragma once

// What an editor would hold: scenes, object templates, data the game is built from.
struct ContentOptions {
  bool testMode = false;  // isTest on the root object
  int trackDemo = -1;
};

// Registers every scene (the menu scene "Garage" first: build index 0) and every object template.
void registerContent(const ContentOptions& options);
