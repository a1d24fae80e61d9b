#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "app/Options.h"

// The run's race: --race and --autopilot. Both act on the application root and its managers, which
// the run's first frame builds (the menu scene loads and its root wakes), so such a run plays that
// frame before anything else and then calls startRun.

// True when the options act on the root: the first frame comes before the runner.
bool actsOnRoot(const Options& options);

// After the first frame: the autopilot on the root's race modifiers; for --race, the map made current
// and the menu scene's loading screen switched on, as the level map does when Play is pressed.
// Returns 0, or 2 with the reason in `error` (an unknown or locked map, no root, no loading screen).
int startRun(const Options& options, std::string& error);

// The outcome of the race that ended in this run (the controller's results record), or null while
// no race has ended. Times in seconds to the millisecond; nothing from the wall clock.
nlohmann::json raceOutcome();

// The script's `clock S`: the race under way (from the green light to its end) has run S seconds by its
// clock: the controller's minutes, seconds and fraction, and the clock labels. The race time and the
// elimination's knock-out count follow on from there; the lap clock is not touched. False with the
// reason in `error` when no race is under way.
bool setRaceClock(double seconds, std::string& error);
