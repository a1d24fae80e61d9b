#pragma once
#include "app/EventLog.h"
#include "app/Options.h"

// Plays the game in a window (SDL2 + OpenGL) at the display's rate until the window is closed or
// the back key is pressed; with --screenshot, writes the frame after --frames N as a PNG and stops.
// Returns the exit status; without a display it says so in one line and returns 1.
int runDesktop(const Options& options, EventLog& events);
