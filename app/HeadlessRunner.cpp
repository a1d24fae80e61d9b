#include "app/HeadlessRunner.h"

#include <atomic>
#include <csignal>

#include "content/scenes/TrackDemo.h"
#include "engine/core/Engine.h"
#include "engine/render/ImmediateGui.h"

namespace {
std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }
const tx::Scene* g_lastScene = nullptr;
std::string g_lastSceneName;
uint64_t g_lastSceneSerial = 0;
}  // namespace

void stepFrame(float dt, EventLog& events) {
  // Overlay labels are queued anew every frame; the window draws them between frames.
  tx::ImmediateGui::clear();
  tx::engine().frame(dt);
  tx::Scene* s = tx::engine().activeScene();
  // A reload gives a new Scene object even with the same name.
  if (s && (s != g_lastScene || s->name() != g_lastSceneName)) {
    g_lastScene = s;
    g_lastSceneName = s->name();
    ++g_lastSceneSerial;
    events.emit("scene", {{"name", s->name()}, {"index", s->buildIndex()}});
  }
}

int runHeadless(const Options& options, EventLog& events) {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  int64_t limit = options.frames.value_or(-1);
  for (int64_t n = 0; (limit < 0 || n < limit) && !g_stop; ++n) stepFrame(options.timeStep, events);
  if (options.trackDemo > 0) {
    // The demo's result: every car's laps, one line each.
    TrackDemo* demo = TrackDemo::active();
    if (!demo || demo->cars.empty()) {
      events.emit("error", {{"text", "track demo " + std::to_string(options.trackDemo) + " has no cars"}});
      return 1;
    }
    nlohmann::json report = demo->LapsReport();
    for (auto& car : report["cars"]) {
      car["track"] = report["track"];
      events.emit("laps", car);
    }
  }
  return 0;
}
