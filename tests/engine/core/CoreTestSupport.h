#pragma once
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace coretest {

// Everything the probes and the recording subsystem saw, in order.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}
inline void note(const std::string& line) { journal().push_back(line); }

// A component that writes each hook to the journal as "label.hook" and can run an action there.
class Probe : public tx::Component {
  TX_COMPONENT(Probe)
 public:
  using Action = std::function<void(Probe&)>;
  explicit Probe(std::string l = "probe") : label(std::move(l)) {}

  std::string label;
  Action atCreate, atEnable, atStart, atFrame, atLateFrame, atPhysicsStep, atDisable, atDestroy;
  int frames = 0;

  void onCreate() override { hook("onCreate", atCreate); }
  void onEnable() override { hook("onEnable", atEnable); }
  void onStart() override { hook("onStart", atStart); }
  void onPhysicsStep() override { hook("onPhysicsStep", atPhysicsStep); }
  void onFrame() override {
    ++frames;
    hook("onFrame", atFrame);
  }
  void onLateFrame() override { hook("onLateFrame", atLateFrame); }
  void onInterfacePass() override { note(label + ".onInterfacePass"); }
  void onDisable() override { hook("onDisable", atDisable); }
  void onDestroy() override { hook("onDestroy", atDestroy); }

 private:
  void hook(const char* name, const Action& action) {
    note(label + "." + name);
    if (action) action(*this);
  }
};

// Records the subsystem calls of the frame.
class RecordingSubsystem : public tx::Subsystem {
 public:
  void beginFrame() override { note("sub.beginFrame"); }
  void physicsStep(float) override { note("sub.physicsStep"); }
  void interfacePass() override { note("sub.interfacePass"); }
  void endFrame() override { note("sub.endFrame"); }
  void sceneUnloading(tx::Scene& s) override { note("sub.sceneUnloading " + s.name()); }
};

// A fresh engine per test, one physics step per frame at the default step.
class CoreTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    tx::Engine::reset();
    journal().clear();
  }
  void TearDown() override {
    tx::Engine::reset();
    journal().clear();
  }

  tx::LogCapture quiet_;  // keeps routine log lines off the test output

  tx::Engine& eng() { return tx::engine(); }
  void frame(float dt = kStep) { eng().frame(dt); }
  void frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) frame(dt);
  }
  // Registers `name` with `builder`, loads it and runs the frame that builds it.
  tx::Scene& loadNow(const std::string& name, tx::SceneBuilder builder) {
    eng().registerScene(name, std::move(builder));
    eng().loadScene(name);
    frame();
    return *eng().activeScene();
  }
  // Journal lines starting with `prefix`, in order.
  static std::vector<std::string> linesOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& l : journal())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  static bool saw(const std::string& line) {
    for (auto& l : journal())
      if (l == line) return true;
    return false;
  }
};

}  // namespace coretest
