#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "app/Desktop.h"
#include "app/EventLog.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/RaceRun.h"
#include "app/Script.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"

namespace {

int run(const std::vector<std::string>& args) {
  Options options;
  std::string error;
  if (!parseOptions(args, options, error)) {
    std::fprintf(stderr, "tarvix: %s\n%s", error.c_str(), usageText());
    return 2;
  }
  if (options.help) {
    std::fputs(usageText(), stdout);
    return 0;
  }

  ScriptParse script;
  if (!options.script.empty()) {
    std::string text;
    if (!readScriptFile(options.script, text, error)) {
      std::fprintf(stderr, "tarvix: %s\n", error.c_str());
      return 2;
    }
    script = parseScript(text);
    if (!script.error.empty()) {
      std::fprintf(stderr, "tarvix: %s: %s\n", options.script.c_str(), script.error.c_str());
      return 2;
    }
    // A script plays as a headless run does (no sound, advertisements at once), so its output is the
    // same; it is drawn in the window only to take a --screenshot.
    options.headless = true;
  }

  EventLog events;
  events.captureLog();
  tx::Platform::get().setEventSink([&](const std::string& kind, const nlohmann::json& fields) { events.emit(kind, fields); });
  if (int status = bootGame(options, error); status != 0) {
    std::fprintf(stderr, "tarvix: %s\n", error.c_str());
    return status;
  }

  // --race and --autopilot act on the root, which the first frame builds: that frame is played here
  // and counts as the first of --frames.
  int64_t played = 0;
  if (actsOnRoot(options)) {
    stepFrame(options.timeStep, events);
    played = 1;
    if (int status = startRun(options, error); status != 0) {
      std::fprintf(stderr, "tarvix: %s\n", error.c_str());
      shutdownGame();
      return status;
    }
  }

  int status = 0;
  if (!options.script.empty())
    status = options.screenshot.empty() ? runScript(script.commands, options.timeStep, events)
                                        : runDesktopScript(options, script.commands, events);
  else if (options.headless)
    status = runHeadless(options, events, played);
  else
    status = runDesktop(options, events, played);
  if (options.race)
    if (nlohmann::json outcome = raceOutcome(); !outcome.is_null()) events.emit("race", outcome);

  if (options.printPrefs) {
    std::string dump = tx::PrefStore::get().all().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::printf("%s\n", dump.c_str());
  }
  shutdownGame();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing thrown may end the process with an abort: it is a clear message and status 2.
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::fputs("tarvix: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvix: unexpected error: %s\n", e.what());
  } catch (...) {
    std::fputs("tarvix: unexpected error\n", stderr);
  }
  return 2;
}
