#pragma once
#include <string>

#include "app/Options.h"

// Everything a run needs before its first frame: assets, preferences, random seed, scenes, tables.
// Returns 0 when the game can start; otherwise the process exit status, with the reason in `error`.
int bootGame(const Options& options, std::string& error);

// Saves preferences and releases what bootGame set up.
void shutdownGame();
