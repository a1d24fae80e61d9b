/*
 * Checks when component hooks run, from waking through frames to destruction, mostly by comparing
 * the shared journal with an expected order. Probes write their hooks to that journal and can run
 * an action inside one, which lets a test destroy objects, add components or throw in the middle
 * of a frame. loadNow() already runs one frame, so the counts and orders below include it. Later
 * tests cover components that override only some hooks, and the place of each in the order.
 */
#include <stdexcept>

#include "tests/engine/core/CoreTestSupport.h"

using namespace coretest;
using tx::Ref;
using tx::SceneObject;

namespace {

// Started in onStart, before that frame's physics step, yet it resumes after the step of the
// following frame.
tx::Routine noteAfterPhysicsStep() {
  co_await tx::nextPhysicsStep();
  note("routine.physics");
}
// Resumes in the following frame, between onFrame and onLateFrame.
tx::Routine noteAfterFrame() {
  co_await tx::nextFrame();
  note("routine.frame");
}

class LifecycleTest : public CoreTest {};

TEST_F(LifecycleTest, FrameRunsHooksAndSubsystemsInOrder) {
  RecordingSubsystem sub;
  // The engine is given a pointer to a local, so the test takes it out again before returning.
  eng().addSubsystem(&sub);
  Ref<Probe> probe;
  loadNow("S", [&](tx::Scene& s) {
    Probe* p = s.createObject("F")->addComponent<Probe>("F");
    p->atStart = [](Probe& self) {
      self.startRoutine(noteAfterPhysicsStep());
      self.startRoutine(noteAfterFrame());
    };
    p->atFrame = [](Probe& self) {
      // The request comes in the second onFrame, but the object still gets onLateFrame and
      // onInterfacePass. It is torn down after the interface pass and before the subsystems'
      // endFrame.
      if (self.frames == 2) tx::engine().destroy(&self.object());
    };
    probe = p;
  });
  // loadNow() ran frame 1; these two are frames 2 and 3.
  frame();
  frame();
  const std::vector<std::string> expected = {
      // frame 1: the scene loads first
      "F.onCreate", "F.onEnable", "sub.beginFrame",
      "F.onStart", "F.onPhysicsStep", "sub.physicsStep",
      "F.onFrame", "F.onLateFrame", "F.onInterfacePass", "sub.interfacePass", "sub.endFrame",
      // frame 2
      "sub.beginFrame", "F.onPhysicsStep", "sub.physicsStep", "routine.physics",
      "F.onFrame", "routine.frame", "F.onLateFrame", "F.onInterfacePass", "sub.interfacePass",
      "F.onDisable", "F.onDestroy", "sub.endFrame",
      // frame 3: nothing left but the subsystem
      "sub.beginFrame", "sub.physicsStep", "sub.interfacePass", "sub.endFrame"};
  EXPECT_EQ(journal(), expected);
  EXPECT_FALSE(probe);
  eng().removeSubsystem(&sub);
}

TEST_F(LifecycleTest, BuilderObjectsWakeAfterTheBuilderInCreationOrder) {
  bool sawLaterObject = false;
  loadNow("S", [&](tx::Scene& s) {
    SceneObject* root = s.createObject("R");
    Probe* r1 = root->addComponent<Probe>("r1");
    // D is the last object the builder creates, so finding it from the first onCreate shows that
    // waking waits for the whole builder.
    r1->atCreate = [&](Probe&) { sawLaterObject = tx::engine().find("R/C/D") != nullptr; };
    root->addComponent<Probe>("r2");
    SceneObject* c = root->createChild("C");
    c->addComponent<Probe>("c1");
    SceneObject* hidden = root->createChild("Hidden");
    hidden->setActive(false);
    hidden->addComponent<Probe>("h1");
    c->createChild("D");
    EXPECT_TRUE(journal().empty()) << "no hook may run while the scene is being built";
  });
  EXPECT_TRUE(sawLaterObject);
  // Each component gets onCreate and onEnable as a pair before the next one wakes, and onStart
  // begins only after all of them have woken.
  const std::vector<std::string> expected = {
      "r1.onCreate", "r1.onEnable", "r2.onCreate", "r2.onEnable", "c1.onCreate", "c1.onEnable",
      "r1.onStart", "r2.onStart", "c1.onStart"};
  EXPECT_EQ(linesOf("r1.onCreate").size(), 1u);
  // The frame that loads the scene also writes frame hooks, so just the wake and start lines are
  // picked out.
  std::vector<std::string> wakeAndStart;
  for (auto& l : journal())
    if (l.find("onCreate") != std::string::npos || l.find("onEnable") != std::string::npos ||
        l.find("onStart") != std::string::npos)
      wakeAndStart.push_back(l);
  EXPECT_EQ(wakeAndStart, expected);
  EXPECT_TRUE(linesOf("h1").empty()) << "an inactive object gets no hooks";
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedAtFirstActivationAndStartsOnce) {
  Ref<SceneObject> hidden;
  loadNow("S", [&](tx::Scene& s) {
    SceneObject* parent = s.createObject("P");
    parent->setActive(false);
    // The child is active itself; only its parent holds it back.
    hidden = parent->createChild("Child");
    hidden->addComponent<Probe>("h");
  });
  frames(2);
  EXPECT_TRUE(linesOf("h.").empty());

  hidden->transform().parent()->object().setActive(true);
  // No frame has run since the activation, so both hooks came from setActive() directly; onStart
  // follows in the next frame.
  EXPECT_EQ(journal(), (std::vector<std::string>{"h.onCreate", "h.onEnable"}));
  frame();
  EXPECT_EQ(linesOf("h.onStart").size(), 1u);

  // Clearing here makes the counts below cover just the switch off and on again.
  journal().clear();
  hidden->setActive(false);
  frame();
  hidden->setActive(true);
  frame();
  EXPECT_EQ(linesOf("h.onDisable").size(), 1u);
  EXPECT_EQ(linesOf("h.onEnable").size(), 1u);
  EXPECT_TRUE(linesOf("h.onCreate").empty());
  EXPECT_TRUE(linesOf("h.onStart").empty());
  // Two frames ran, but the object was active in only the second.
  EXPECT_EQ(linesOf("h.onFrame").size(), 1u) << "no frame hooks while inactive";
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButGetsNoFrameHooks) {
  Ref<Probe> p;
  loadNow("S", [&](tx::Scene& s) {
    p = s.createObject("O")->addComponent<Probe>("p");
    // Disabled while the builder runs, so the component wakes already disabled and gets onCreate
    // without onEnable.
    p->setEnabled(false);
  });
  frame();
  EXPECT_EQ(journal(), (std::vector<std::string>{"p.onCreate"}));
  p->setEnabled(true);
  frame();
  EXPECT_EQ(linesOf("p.onEnable").size(), 1u);
  // The first onStart was put off until the component was enabled and a frame ran.
  EXPECT_EQ(linesOf("p.onStart").size(), 1u);
  EXPECT_EQ(linesOf("p.onFrame").size(), 1u);
  p->setEnabled(false);
  // onDisable runs inside setEnabled(), with no frame in between.
  EXPECT_EQ(journal().back(), "p.onDisable");
}

TEST_F(LifecycleTest, RefsTestFalseOnlyAfterTheDeferredDestroy) {
  Ref<SceneObject> obj;
  Ref<Probe> probe;
  Ref<Probe> loose;
  loadNow("S", [&](tx::Scene& s) {
    obj = s.createObject("O");
    probe = obj->addComponent<Probe>("p");
    loose = obj->addComponent<Probe>("loose");
  });
  bool aliveInLateFrame = false;
  // Set after the load, so these actions first run in the next frame: onFrame asks for the
  // destroy, and onLateFrame of the same frame still finds the component alive.
  probe->atFrame = [&](Probe&) { tx::engine().destroy(loose.get()); };
  probe->atLateFrame = [&](Probe&) { aliveInLateFrame = static_cast<bool>(loose); };
  frame();
  EXPECT_TRUE(aliveInLateFrame) << "a destroy waits for the end of the frame";
  EXPECT_FALSE(loose);
  EXPECT_TRUE(obj);
  // Only the component was destroyed; its object and the other probe remain.
  EXPECT_EQ(obj->getComponents<Probe>().size(), 1u);
  EXPECT_TRUE(saw("loose.onDestroy"));

  SceneObject* child = obj->createChild("Child");
  Ref<Probe> childProbe = child->addComponent<Probe>("child");
  eng().destroy(obj.get());
  // The object is marked at once, though its Ref stays valid until the frame below.
  EXPECT_TRUE(obj->isDestroying());
  frame();
  EXPECT_FALSE(obj);
  EXPECT_FALSE(probe);
  EXPECT_FALSE(childProbe) << "children go with their parent";
  EXPECT_TRUE(saw("child.onDestroy"));
  EXPECT_EQ(eng().activeScene()->roots().size(), 0u);
}

TEST_F(LifecycleTest, DestroyWithDelayCountsScaledTime) {
  Ref<SceneObject> obj;
  loadNow("S", [&](tx::Scene& s) { obj = s.createObject("O"); });
  eng().destroy(obj.get(), 0.1f);
  // 4 * 0.02 = 0.08 s have passed, short of the 0.1 s delay. The ten frames at scale 0 add
  // nothing, and one more normal frame reaches 0.1 s.
  frames(4);
  EXPECT_TRUE(obj);
  eng().clock().timeScale = 0;
  frames(10);
  EXPECT_TRUE(obj) << "time scale 0 holds the timer";
  eng().clock().timeScale = 1;
  frame();
  EXPECT_FALSE(obj);
}

TEST_F(LifecycleTest, ComponentDestroyingItsOwnObjectInOnFrame) {
  Ref<SceneObject> obj;
  loadNow("S", [&](tx::Scene& s) {
    obj = s.createObject("O");
    Probe* first = obj->addComponent<Probe>("first");
    first->atFrame = [](Probe& self) {
      tx::engine().destroy(&self.object());
      tx::engine().destroy(&self.object());  // twice is harmless
    };
    obj->addComponent<Probe>("second");
  });
  // The frame inside loadNow() already ran onFrame and carried out the destroy.
  EXPECT_FALSE(obj);
  EXPECT_TRUE(saw("second.onFrame")) << "the rest of the frame still runs";
  // Asking twice still tears the object down once.
  EXPECT_EQ(linesOf("first.onDestroy").size(), 1u);
  EXPECT_EQ(linesOf("second.onDestroy").size(), 1u);
  frame();
}

TEST_F(LifecycleTest, HooksThatChangeADyingObjectLeaveNothingBehind) {
  Ref<SceneObject> obj;
  loadNow("S", [&](tx::Scene& s) {
    obj = s.createObject("O");
    // Adds a whole child object while its parent is being torn down; the new child has to go with
    // it.
    obj->addComponent<Probe>("p")->atDestroy = [](Probe& self) {
      self.object().createChild("LateChild")->addComponent<Probe>("lateChild");
    };
    // The child dies after its parent's components were torn down, and adds one more to the parent.
    obj->createChild("Child")->addComponent<Probe>("child")->atDestroy = [](Probe& self) {
      self.object().transform().parent()->object().addComponent<Probe>("late");
    };
  });
  // Waits for the frame below, where the nested additions from both onDestroy hooks happen.
  eng().destroy(obj.get());
  frame();
  EXPECT_FALSE(obj);
  frames(2);  // would touch freed components if any were left in the frame lists
  EXPECT_TRUE(linesOf("late.onFrame").empty());
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  // Opened inside the test to look at the error line; the fixture's own capture is there to keep
  // output quiet.
  tx::LogCapture log;
  loadNow("S", [&](tx::Scene& s) {
    SceneObject* o = s.createObject("Bad");
    Probe* bad = o->addComponent<Probe>("bad");
    bad->atFrame = [](Probe&) { throw std::runtime_error("boom"); };
    s.createObject("Good")->addComponent<Probe>("good");
  });
  // The message names the type, the hook and the object, not the probe's label.
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "Probe.onFrame on 'Bad' failed: boom"));
  EXPECT_TRUE(saw("good.onFrame"));
  EXPECT_TRUE(saw("good.onLateFrame"));
  // Throwing from one hook does not disable the component: its next hook in the same frame still
  // runs.
  EXPECT_TRUE(saw("bad.onLateFrame"));
}

TEST_F(LifecycleTest, ComponentsAddedAtRunTimeWakeAtOnce) {
  loadNow("S", [](tx::Scene& s) { s.createObject("O"); });
  SceneObject* o = eng().find("O");
  ASSERT_NE(o, nullptr);
  // The scene is already built, so the component wakes inside addComponent() instead of waiting
  // for a builder to finish.
  o->addComponent<Probe>("added");
  EXPECT_EQ(journal(), (std::vector<std::string>{"added.onCreate", "added.onEnable"}));
  SceneObject* inactive = eng().activeScene()->createObject("Off");
  // Switched off before the component is added; otherwise it would wake at once like the one
  // above.
  inactive->setActive(false);
  inactive->addComponent<Probe>("off");
  EXPECT_TRUE(linesOf("off.").empty());
  frame();
  EXPECT_TRUE(saw("added.onStart"));
}

}  // namespace

namespace {

// Only onStart and onLateFrame of its own; the other frame hooks are Component's empty ones.
class StartAndLate : public tx::Component {
  TX_COMPONENT(StartAndLate)
 public:
  explicit StartAndLate(std::string l = "sl") : label(std::move(l)) {}
  std::string label;
  void onStart() override { note(label + ".onStart"); }
  void onLateFrame() override { note(label + ".onLateFrame"); }
};

// Overrides no hook at all.
class Inert : public tx::Component {
  TX_COMPONENT(Inert)
};

// A base that overrides a hook, and a type that inherits the override.
class FrameBase : public tx::Component {
 public:
  // This base has no macro of its own; the derived type below supplies it and must still be seen
  // as overriding onFrame.
  void onFrame() override { note("base.onFrame"); }
};
class InheritsFrame : public FrameBase {
  TX_COMPONENT(InheritsFrame)
};

// A subclass that does not repeat the macro: its hooks cannot be told from its base's.
class InertWithFrame : public Inert {
 public:
  void onFrame() override { note("unmarked.onFrame"); }
};

}  // namespace

// The mask tells the engine which frame hooks a type has of its own. A subclass without the macro
// reports all of them, which may cost calls to empty hooks but cannot miss a real one. onStart has
// no bit here: StartAndLate reports LateFrame alone.
TEST_F(LifecycleTest, EachTypeNamesTheFrameHooksItOverrides) {
  using tx::EngineList;
  using tx::frameHookBit;
  struct Case {
    const char* type;
    // Owning pointers make a Case uncopyable, so the loop below takes it by reference. The
    // components belong to no object; their mask can be read without one.
    std::unique_ptr<tx::Component> component;
    tx::FrameHooks want;
  };
  Case cases[] = {
      {"Probe", std::make_unique<Probe>(), tx::kAllFrameHooks},
      {"StartAndLate", std::make_unique<StartAndLate>(), frameHookBit(EngineList::LateFrame)},
      {"Inert", std::make_unique<Inert>(), 0},
      {"InheritsFrame", std::make_unique<InheritsFrame>(), frameHookBit(EngineList::Frame)},
      {"InertWithFrame", std::make_unique<InertWithFrame>(), tx::kAllFrameHooks},
  };
  for (const Case& c : cases) EXPECT_EQ(c.component->frameHooks(), c.want) << c.type;
}

TEST_F(LifecycleTest, ComponentsWithoutAHookStillStartAndKeepCreationOrder) {
  loadNow("S", [](tx::Scene& s) {
    SceneObject* o = s.createObject("O");
    o->addComponent<Probe>("a");
    o->addComponent<StartAndLate>("b");
    // Overrides nothing, so it leaves no line, and its neighbours must keep their order around it.
    o->addComponent<Inert>();
    o->addComponent<InheritsFrame>();
    o->addComponent<InertWithFrame>();
    s.createObject("P")->addComponent<Probe>("c");
  });
  frame();
  auto startsAndLates = [] {
    std::vector<std::string> out;
    for (auto& l : journal())
      if (l.find("onStart") != std::string::npos || l.find("onLateFrame") != std::string::npos) out.push_back(l);
    return out;
  };
  // Two frames ran: every onStart comes once and before the first onLateFrame, then the late hooks
  // repeat in creation order, across both objects.
  EXPECT_EQ(startsAndLates(), (std::vector<std::string>{"a.onStart", "b.onStart", "c.onStart", "a.onLateFrame",
                                                        "b.onLateFrame", "c.onLateFrame", "a.onLateFrame",
                                                        "b.onLateFrame", "c.onLateFrame"}));
  // Creation order again; "b" is absent because StartAndLate has no onFrame.
  const std::vector<std::string> frames = {"a.onFrame", "base.onFrame", "unmarked.onFrame", "c.onFrame"};
  std::vector<std::string> seen;
  // "onLateFrame" does not contain "onFrame", so late lines are not picked up here.
  for (auto& l : journal())
    if (l.find("onFrame") != std::string::npos) seen.push_back(l);
  std::vector<std::string> twice = frames;
  twice.insert(twice.end(), frames.begin(), frames.end());
  EXPECT_EQ(seen, twice);
}

TEST_F(LifecycleTest, AComponentEnabledLaterStartsThenInItsCreationPlace) {
  StartAndLate* late = nullptr;
  loadNow("S", [&](tx::Scene& s) {
    SceneObject* o = s.createObject("O");
    // Created first but disabled, so by the time it is enabled "early" has already been running.
    late = o->addComponent<StartAndLate>("late");
    late->setEnabled(false);
    o->addComponent<StartAndLate>("early");
  });
  frame();
  EXPECT_FALSE(saw("late.onStart"));
  late->setEnabled(true);
  tx::SceneObject* added = eng().activeScene()->createObject("Added");
  added->addComponent<StartAndLate>("added");
  // Drops the lines of the first two frames, so what follows comes from a single frame.
  journal().clear();
  frame();
  EXPECT_EQ(linesOf("late.onStart").size(), 1u);
  std::vector<std::string> lates;
  for (auto& l : journal())
    if (l.find("onLateFrame") != std::string::npos) lates.push_back(l);
  // The order follows creation, not enabling: "late" goes ahead of "early" although it joined
  // afterwards, and "added", created last, comes last.
  EXPECT_EQ(lates, (std::vector<std::string>{"late.onLateFrame", "early.onLateFrame", "added.onLateFrame"}));
}
