#pragma once
#include "app/EventLog.h"
#include "app/Options.h"

// Plays the game in a window (SDL2 + OpenGL) at the display's rate until the window is closed
// (or Ctrl+Q) or the game asks to quit (its status is then the result); with --screenshot, writes
// the frame after --frames N as a PNG and stops.
// `played` frames of --frames were played before the window opened. Returns the exit status; without
// a display it says so in one line and returns 1.
int runDesktop(const Options& options, EventLog& events, int64_t played = 0);
