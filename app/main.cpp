#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "app/Desktop.h"
#include "app/EventLog.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/Script.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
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
    std::ifstream in(options.script);
    if (!in) {
      std::fprintf(stderr, "tarvix: cannot read script %s\n", options.script.c_str());
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    script = parseScript(text.str());
    if (!script.error.empty()) {
      std::fprintf(stderr, "tarvix: %s: %s\n", options.script.c_str(), script.error.c_str());
      return 2;
    }
    options.headless = true;
  }

  EventLog events;
  events.captureLog();
  tx::Platform::get().setEventSink([&](const std::string& kind, const nlohmann::json& fields) { events.emit(kind, fields); });
  if (int status = bootGame(options, error); status != 0) {
    std::fprintf(stderr, "tarvix: %s\n", error.c_str());
    return status;
  }

  int status = 0;
  if (!options.headless)
    status = runDesktop(options, events);
  else
    status = options.script.empty() ? runHeadless(options, events) : runScript(script.commands, options.timeStep, events);

  if (options.printPrefs) {
    std::string dump = tx::PrefStore::get().all().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::printf("%s\n", dump.c_str());
  }
  shutdownGame();
  return status;
}
