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
const tx::Engine* g_quitReported = nullptr;  // the engine whose quit request was reported
FrameDrawer g_drawFrame;
}  // namespace

void setFrameDrawer(FrameDrawer draw) { g_drawFrame = std::move(draw); }

void stepFrame(float dt, EventLog& events) {
  // Overlay labels are queued anew every frame; the window draws them between frames.
  tx::ImmediateGui::clear();
  tx::engine().frame(dt);
  if (g_drawFrame) g_drawFrame(dt);
  tx::Scene* s = tx::engine().activeScene();
  // A reload gives a new Scene object even with the same name.
  if (s && (s != g_lastScene || s->name() != g_lastSceneName)) {
    g_lastScene = s;
    g_lastSceneName = s->name();
    ++g_lastSceneSerial;
    events.emit("scene", {{"name", s->name()}, {"index", s->buildIndex()}});
  }
  if (std::optional<int> quit = tx::engine().quitRequested(); quit && g_quitReported != &tx::engine()) {
    g_quitReported = &tx::engine();
    events.emit("quit", {{"status", *quit}});
  }
}

std::optional<int> quitStatus() { return tx::engine().quitRequested(); }

int runHeadless(const Options& options, EventLog& events, int64_t played) {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  int64_t limit = options.frames.value_or(-1);
  for (int64_t n = played; (limit < 0 || n < limit) && !g_stop && !quitStatus(); ++n)
    stepFrame(options.timeStep, events);
  // The game asked to end: what it asked for is the run's status.
  if (std::optional<int> quit = quitStatus()) return *quit;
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
