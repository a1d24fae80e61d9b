#pragma once
#include <functional>
#include <optional>

#include "app/EventLog.h"
#include "app/Options.h"

// Runs the frame loop at a fixed step with no window or sound device, `played` frames of --frames
// having been played before it, until --frames, a signal or the game's quit. Returns the exit
// status (the game's own when it asked to quit).
int runHeadless(const Options& options, EventLog& events, int64_t played = 0);

// Steps one frame and reports a scene change and a quit the game asked for (one "quit" line);
// shared by the runner, the script and the window.
void stepFrame(float dt, EventLog& events);

// Called by stepFrame after each frame it steps, with that frame's step: the window sets it while a
// script plays there, to draw and present the frame; empty (the default) draws nothing.
using FrameDrawer = std::function<void(float dt)>;
void setFrameDrawer(FrameDrawer draw);

// The exit status the game asked to end with (tx::Engine::requestQuit), if it did. Every loop that
// steps frames stops after the frame that asked; main then saves the preferences as after any run.
std::optional<int> quitStatus();
