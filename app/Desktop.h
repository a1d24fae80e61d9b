#pragma once
#include <vector>

#include "app/EventLog.h"
#include "app/Options.h"
#include "app/ScriptParser.h"

// Plays the game in a window (SDL2 + OpenGL) at the display's rate until the window is closed
// (or Ctrl+Q) or the game asks to quit (its status is then the result); with --screenshot, writes
// the frame after --frames N as a PNG and stops.
// `played` frames of --frames were played before the window opened. Returns the exit status; without
// a display it says so in one line and returns 1.
int runDesktop(const Options& options, EventLog& events, int64_t played = 0);

// Plays a script in a window for --screenshot: the same commands at the same fixed frame step as
// headless (the output is the same), each frame drawn and shown, the player's keys and pointer left
// out; then writes the last frame the script played as the PNG. Returns the script's exit status, or
// 1 when the window was closed before the script ended or the picture could not be written.
int runDesktopScript(const Options& options, const std::vector<ScriptCommand>& commands, EventLog& events);
