/*
 * Checks when each kind of routine wait resumes and what ends a routine early. Runner's coroutines
 * write the frame they reach into a shared journal; a test starts some of them, steps frames and
 * compares the journal and the engine's count of live routines with what it expects. The fixture
 * uses up frame 1 on loading, so a routine started at the top of a test begins in frame 1 and can
 * first resume in frame 2.
 */
#include <stdexcept>

#include "tests/engine/core/CoreTestSupport.h"

using namespace coretest;
using tx::Ref;
using tx::SceneObject;

namespace {

// Runs routines and notes the frame each step is reached in.
class Runner : public tx::Component {
  TX_COMPONENT(Runner)
 public:
  tx::RoutineHandle self;
  bool flag = false;

  // Gives lines such as "frames@4", or "physics@2p" when the step is reached inside a physics
  // step.
  void at(const std::string& what) {
    note(what + "@" + std::to_string(tx::clock().frameCount) + (tx::clock().inPhysicsStep ? "p" : ""));
  }
  tx::Routine frames(int n) {
    for (int i = 0; i < n; ++i) co_await tx::nextFrame();
    at("frames");
  }
  tx::Routine scaled(float s) {
    co_await tx::seconds(s);
    at("scaled");
  }
  tx::Routine real(float s) {
    co_await tx::realSeconds(s);
    at("real");
  }
  tx::Routine physics() {
    co_await tx::nextPhysicsStep();
    at("physics");
    co_await tx::nextPhysicsStep();
    at("physics");
  }
  tx::Routine waitFlag() {
    // The lambda reads flag through this, so the component has to outlive the wait.
    co_await tx::until([this] { return flag; });
    at("until");
  }
  tx::Routine parent() {
    at("parent.begin");
    co_await frames(2);
    at("parent.end");
  }
  tx::Routine forever() {
    for (;;) {
      co_await tx::nextFrame();
      at("tick");
    }
  }
  tx::Routine stopSelf() {
    co_await tx::nextFrame();
    // startRoutine runs the body up to its first wait before it returns the handle, so self is
    // only set once the routine has waited for a frame.
    stopRoutine(self);
    at("after.stop");  // runs up to the next wait, then the routine is gone
    co_await tx::nextFrame();
    at("never");
  }
  tx::Routine deactivateSelf() {
    co_await tx::nextFrame();
    object().setActive(false);
    co_await tx::nextFrame();
    at("never");
  }
  tx::Routine destroySelf() {
    co_await tx::nextFrame();
    tx::engine().destroy(&object());
    co_await tx::nextFrame();
    at("never");
  }
  tx::Routine failing() {
    co_await tx::nextFrame();
    // Thrown after a wait, so it leaves the coroutine during a frame and not inside startRoutine.
    throw std::runtime_error("flat tyre");
  }
};

class RoutineTest : public CoreTest {
 protected:
  Runner* runner = nullptr;
  void SetUp() override {
    CoreTest::SetUp();
    // Runner sits on a child so that tests can switch off or destroy the object above it.
    loadNow("S", [this](tx::Scene& s) { runner = s.createObject("Holder")->createChild("R")->addComponent<Runner>(); });
    journal().clear();  // frame 1 is done
  }
};

TEST_F(RoutineTest, EachWaitResumesWhenItShould) {
  runner->startRoutine(runner->frames(3));
  runner->startRoutine(runner->scaled(0.1f));
  runner->startRoutine(runner->real(0.1f));
  runner->startRoutine(runner->physics());
  runner->startRoutine(runner->waitFlag());
  frames(2);
  // Set after frame 3, so the condition is first found true in frame 4. Below, entries of the same
  // frame stand in the order their routines were started.
  runner->flag = true;
  frames(5);
  const std::vector<std::string> expected = {"physics@2p", "physics@3p", "frames@4", "until@4", "scaled@6",
                                             "real@6"};
  EXPECT_EQ(journal(), expected);
  EXPECT_EQ(eng().routineCount(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsScaledWaitsAndPhysicsButNotRealOnes) {
  eng().clock().timeScale = 0;
  runner->startRoutine(runner->scaled(0.1f));
  runner->startRoutine(runner->real(0.1f));
  runner->startRoutine(runner->physics());
  runner->startRoutine(runner->frames(2));
  frames(10);
  EXPECT_EQ(journal(), (std::vector<std::string>{"frames@3", "real@6"}));
  journal().clear();
  eng().clock().timeScale = 1;
  // None of the ten paused frames counted: the 0.1 s wait needs frames 12 to 16, as many as the
  // five it takes when time runs from the start.
  frames(5);
  EXPECT_EQ(journal(), (std::vector<std::string>{"physics@12p", "physics@13p", "scaled@16"}));
}

TEST_F(RoutineTest, NestedRoutineResumesItsParentWhenItEnds) {
  runner->startRoutine(runner->parent(), "seq");
  EXPECT_EQ(journal(), (std::vector<std::string>{"parent.begin@1"}));
  frames(3);
  // The nested frames(2) ends in frame 3 and its parent goes on in that same frame, with no extra
  // one in between.
  EXPECT_EQ(journal(), (std::vector<std::string>{"parent.begin@1", "frames@3", "parent.end@3"}));
  EXPECT_EQ(eng().routineCount(), 0u);
}

TEST_F(RoutineTest, StopByHandleByNameAndAll) {
  tx::RoutineHandle a = runner->startRoutine(runner->forever(), "a");
  tx::RoutineHandle b = runner->startRoutine(runner->forever(), "b");
  tx::RoutineHandle b2 = runner->startRoutine(runner->forever(), "b");
  tx::RoutineHandle seq = runner->startRoutine(runner->parent(), "seq");
  // Four were started here, and seq already waits on its frames(2).
  EXPECT_EQ(eng().routineCount(), 5u) << "the nested routine counts too";
  runner->stopRoutine(a);
  EXPECT_FALSE(eng().isRunning(a));
  runner->stopRoutine("b");
  EXPECT_FALSE(eng().isRunning(b));
  EXPECT_FALSE(eng().isRunning(b2));
  runner->stopRoutine(seq);
  EXPECT_EQ(eng().routineCount(), 0u) << "stopping a parent stops the routine it waits on";
  frames(3);
  EXPECT_EQ(journal(), (std::vector<std::string>{"parent.begin@1"}));

  runner->startRoutine(runner->forever());
  runner->startRoutine(runner->scaled(1));
  runner->stopAllRoutines();
  EXPECT_EQ(eng().routineCount(), 0u);
  runner->stopRoutine(a);  // stopping a finished routine is harmless
}

TEST_F(RoutineTest, DeactivationAndDestroyEndRoutines) {
  runner->startRoutine(runner->forever());
  frame();
  SceneObject& holder = runner->object().transform().parent()->object();
  holder.setActive(false);
  EXPECT_EQ(eng().routineCount(), 0u);
  holder.setActive(true);
  frames(2);
  // The one tick is from frame 2, before the holder was switched off.
  EXPECT_EQ(linesOf("tick").size(), 1u) << "reactivation does not bring the routine back";

  tx::LogCapture log;
  holder.setActive(false);
  EXPECT_FALSE(runner->startRoutine(runner->forever()));
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "routine not started"));
  holder.setActive(true);

  runner->startRoutine(runner->forever());
  eng().destroy(&holder);
  frame();
  EXPECT_EQ(eng().routineCount(), 0u);
}

TEST_F(RoutineTest, RoutineStoppingDeactivatingOrDestroyingItsOwnOwner) {
  runner->self = runner->startRoutine(runner->stopSelf());
  frames(3);
  EXPECT_EQ(journal(), (std::vector<std::string>{"after.stop@2"}));
  EXPECT_EQ(eng().routineCount(), 0u);

  runner->startRoutine(runner->deactivateSelf());
  frames(3);
  EXPECT_FALSE(runner->object().activeSelf());
  EXPECT_EQ(eng().routineCount(), 0u);
  // With an inactive owner the next startRoutine would be refused.
  runner->object().setActive(true);

  // runner is a raw pointer and dangles once the object is destroyed; the Ref turns false instead.
  Ref<Runner> alive = runner;
  runner->startRoutine(runner->destroySelf());
  frames(3);
  EXPECT_FALSE(alive);
  EXPECT_EQ(eng().routineCount(), 0u);
  EXPECT_TRUE(linesOf("never").empty());
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
  tx::LogCapture log;
  runner->startRoutine(runner->failing());
  runner->startRoutine(runner->frames(2));
  frames(3);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "routine failed: flat tyre"));
  EXPECT_EQ(journal(), (std::vector<std::string>{"frames@3"}));
  EXPECT_EQ(eng().routineCount(), 0u);
}

}  // namespace
