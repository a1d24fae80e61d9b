#pragma once
// The game booted headless once per process, as `tarvix --headless` boots it, but with the scripted
// peer standing in for the Android side (nothing leaves the process). The script and bridge targets
// share it, so the regression test can run both in one process.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Boot.h"
#include "app/EventLog.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedPeer.h"
#include "engine/ui/EventSystem.h"
#include "fuzz/FuzzSupport.h"
#include "game/shell/ReciveAndroidMsgUtil.h"
#include "game/shell/SendMsgAndroidUtil.h"

namespace fuzz {

class HeadlessGame {
 public:
  static constexpr float kTimeStep = 1.0f / 60.0f;

  static HeadlessGame& get() {
    static HeadlessGame* game = new HeadlessGame;  // lives to the end: the engine's objects point into it
    return *game;
  }

  // Starts `scene` afresh, as a new start of the application would: a new peer, no receiver or
  // sender left from before, no input held. Steps the frame that builds the scene. A run steps one
  // more frame at its end, so nothing it queued reaches the next one.
  void start(const std::string& scene) {
    if (ReciveAndroidMsgUtil::instance) tx::engine().destroy(&ReciveAndroidMsgUtil::instance->object());
    ReciveAndroidMsgUtil::Reset();
    SendMsgAndroidUtil::Reset();
    tx::Platform::get().setPeer(std::make_unique<tx::ScriptedPeer>());
    tx::Input::get().reset();
    tx::EventSystem::get().clear();
    tx::engine().loadScene(scene);
    frame();
  }

  void frame() { stepFrame(kTimeStep, events_); }

  EventLog& events() { return events_; }

 private:
  HeadlessGame() : events_(openDevNull()) {
    silenceLog();
    Options options;
    options.headless = true;
    options.scene = "UiProbe";
    options.prefsPath = (scratchDir() / "prefs.db").string();
    options.adSeconds = 0;
    tx::Platform::get().setEventSink([](const std::string&, const nlohmann::json&) {});
    std::string error;
    if (bootGame(options, error) != 0) {
      std::fprintf(stderr, "fuzz: the game does not boot: %s\n", error.c_str());
      std::abort();
    }
    start("UiProbe");
  }

  // The run's events are written, as a script run writes them, but to nowhere.
  static std::FILE* openDevNull() {
    std::FILE* f = std::fopen("/dev/null", "w");
    if (!f) {
      std::perror("fuzz: /dev/null");
      std::abort();
    }
    return f;
  }

  EventLog events_;
};

}  // namespace fuzz
