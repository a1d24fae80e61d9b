#pragma once
#include "app/EventLog.h"
#include "app/Options.h"

// Runs the frame loop at a fixed step with no window or sound device. Returns the exit status.
int runHeadless(const Options& options, EventLog& events);

// Steps one frame and reports a scene change; shared by the runner, the script and the window.
void stepFrame(float dt, EventLog& events);
