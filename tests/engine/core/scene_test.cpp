/*
 * Checks how the engine registers, loads, reloads and finds scenes, and which objects live on
 * across a load. A load request leaves the active scene in place; the next frame tears it down,
 * runs the registered builder and already updates the new objects, so the tests request, step a
 * frame and then look. Probes and a subsystem write to a shared journal that tells who was
 * created, disabled or destroyed. Objects marked to survive move, with their whole root, to a
 * keep-alive scene that loads leave alone.
 */
#include "tests/engine/core/CoreTestSupport.h"

using namespace coretest;
using tx::Ref;
using tx::SceneObject;

namespace {

// counter is written on each resumed frame, so it has to outlive the last frame the routine runs
// in.
tx::Routine countFrames(int* counter) {
  for (;;) {
    co_await tx::nextFrame();
    ++*counter;
  }
}

class SceneTest : public CoreTest {
 protected:
  int builds = 0;
  void SetUp() override {
    CoreTest::SetUp();
    eng().registerScene("Boot", [this](tx::Scene& s) {
      ++builds;
      s.createObject("BootThing")->addComponent<Probe>("boot");
    });
    eng().registerScene("Garage", [](tx::Scene& s) { s.createObject("Menu")->addComponent<Probe>("menu"); });
    // The name is a digit but the index is 2, so a mix-up between loading by name and by index
    // would show.
    eng().registerScene("7", [](tx::Scene& s) { s.createObject("Track"); });
  }
};

TEST_F(SceneTest, RegistrationOrderIsTheBuildIndex) {
  EXPECT_EQ(eng().sceneCount(), 3);
  EXPECT_EQ(eng().sceneIndex("Garage"), 1);
  EXPECT_EQ(eng().sceneName(2), "7");
  EXPECT_EQ(eng().sceneIndex("nope"), -1);
  EXPECT_EQ(eng().sceneName(9), "");
  EXPECT_EQ(eng().registerScene("Garage", [](tx::Scene&) {}), 1) << "registering again replaces the builder";
}

TEST_F(SceneTest, LoadIsDeferredToTheNextFrame) {
  EXPECT_TRUE(eng().loadScene("Garage"));
  EXPECT_EQ(eng().activeScene(), nullptr);
  frame();
  ASSERT_NE(eng().activeScene(), nullptr);
  EXPECT_EQ(eng().activeScene()->name(), "Garage");
  EXPECT_EQ(eng().activeScene()->buildIndex(), 1);
  EXPECT_TRUE(eng().loadScene(2));
  EXPECT_EQ(eng().activeScene()->name(), "Garage");
  frame();
  EXPECT_EQ(eng().activeScene()->name(), "7");
}

TEST_F(SceneTest, UnknownScenesAreRefusedAndLogged) {
  tx::LogCapture log;
  eng().loadScene("Garage");
  frame();
  EXPECT_FALSE(eng().loadScene("Gararge"));
  // Indices run from 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(eng().loadScene(3));
  EXPECT_FALSE(eng().loadScene(-1));
  frame();
  EXPECT_EQ(eng().activeScene()->name(), "Garage");
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "Gararge"));
  EXPECT_EQ(log.count(tx::LogLevel::Error), 3);

  // An unknown name still gives an operation object. It is not done even five frames later, so
  // whoever waits on one has to look at failed as well as isDone.
  auto op = eng().loadSceneAsync("Nowhere");
  EXPECT_TRUE(op->failed);
  frames(5);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(eng().activeScene()->name(), "Garage");
}

TEST_F(SceneTest, LoadTearsDownTheOldSceneWhileKeepAliveObjectsSurvive) {
  RecordingSubsystem sub;
  eng().addSubsystem(&sub);
  eng().loadScene("Boot");
  frame();
  Ref<SceneObject> bootThing = eng().find("BootThing");
  SceneObject* root = eng().activeScene()->createObject("Root");
  Probe* rootProbe = root->addComponent<Probe>("root");
  SceneObject* rootChild = root->createChild("Child");
  eng().dontDestroyOnLoad(*rootChild);  // moves the whole root
  int ticks = 0;
  rootProbe->startRoutine(countFrames(&ticks));
  // A Ref goes empty when its object is destroyed, so it can be tested after the load where a raw
  // pointer could not.
  Ref<SceneObject> keep = root;
  journal().clear();

  eng().loadScene("Garage");
  frame();
  EXPECT_FALSE(bootThing);
  EXPECT_TRUE(saw("boot.onDisable"));
  EXPECT_TRUE(saw("boot.onDestroy"));
  EXPECT_TRUE(saw("sub.sceneUnloading Boot"));
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->scene(), &eng().keepAliveScene());
  EXPECT_EQ(keep->find("Child"), rootChild);
  EXPECT_TRUE(linesOf("root.onDisable").empty());
  EXPECT_TRUE(saw("root.onFrame"));
  EXPECT_EQ(eng().find("Root"), keep.get()) << "find looks in the keep-alive scene too";
  EXPECT_EQ(eng().find("/Menu"), eng().activeScene()->find("Menu"));
  frame();
  // One tick in the frame that loads Garage and one in the frame after.
  EXPECT_EQ(ticks, 2) << "its routine goes on across the load";
  // sub lives on this test's stack, so the engine must let go of it before the test returns.
  eng().removeSubsystem(&sub);
}

TEST_F(SceneTest, ObjectMarkedToSurviveWhileBuildingWakesWithTheScene) {
  eng().registerScene("Root", [](tx::Scene& s) {
    SceneObject* app = s.createObject("App");
    app->addComponent<Probe>("app");
    tx::engine().dontDestroyOnLoad(*app);
  });
  eng().loadScene("Root");
  frame();
  EXPECT_EQ(linesOf("app.onCreate").size(), 1u);
  EXPECT_EQ(linesOf("app.onStart").size(), 1u);
  eng().loadScene("Garage");
  frame();
  EXPECT_EQ(linesOf("app.onCreate").size(), 1u);
  EXPECT_TRUE(linesOf("app.onDestroy").empty());
  // One update in the frame that loaded Root and one in the frame that loaded Garage.
  EXPECT_EQ(linesOf("app.onFrame").size(), 2u);
}

TEST_F(SceneTest, RootsMovedByHooksDuringWakeOrTeardownAreNotSkipped) {
  eng().registerScene("Moves", [](tx::Scene& s) {
    // The first root moves itself out of the scene while it wakes and while the scene dies.
    Probe* first = s.createObject("First")->addComponent<Probe>("first");
    // First leaves the list of roots while the scene is waking them. A plain index loop would go
    // on at index 1, by then Third, and skip Second.
    first->atCreate = [](Probe& self) { tx::engine().dontDestroyOnLoad(self.object()); };
    Probe* second = s.createObject("Second")->addComponent<Probe>("second");
    // During teardown, disabling Second takes Third out, which would shift Fourth in the same way.
    // Third must still exist at that moment, as the result of find is dereferenced.
    second->atDisable = [](Probe&) { tx::engine().dontDestroyOnLoad(*tx::engine().find("Third")); };
    s.createObject("Third")->addComponent<Probe>("third");
    s.createObject("Fourth")->addComponent<Probe>("fourth");
  });
  eng().loadScene("Moves");
  frame();
  for (const char* p : {"first", "second", "third", "fourth"}) EXPECT_TRUE(saw(std::string(p) + ".onCreate")) << p;
  eng().loadScene("Garage");
  frame();
  EXPECT_TRUE(saw("fourth.onDestroy"));
  EXPECT_FALSE(saw("third.onDestroy")) << "moved to the keep-alive scene on the way out";
  EXPECT_NE(eng().find("Third"), nullptr);
}

TEST_F(SceneTest, ReloadBuildsTheActiveSceneAgain) {
  tx::LogCapture log;
  EXPECT_FALSE(eng().reloadActiveScene());
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "no active scene"));
  eng().loadScene("Boot");
  frame();
  Ref<SceneObject> first = eng().find("BootThing");
  EXPECT_TRUE(eng().reloadActiveScene());
  frame();
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(first);
  EXPECT_NE(eng().find("BootThing"), nullptr);
  EXPECT_EQ(eng().activeScene()->name(), "Boot");
  EXPECT_EQ(linesOf("boot.onCreate").size(), 2u);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
  eng().loadScene("Boot");
  frame();
  auto op = eng().loadSceneAsync("Garage");
  // Set before any frame runs: progress rises by 0.3 a frame and reaches 0.9 in the third, where
  // it waits for this flag.
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    frame();
    progress.push_back(op->progress);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(eng().activeScene()->name(), "Boot");
  }
  EXPECT_NEAR(progress[0], 0.3f, 1e-5f);
  EXPECT_NEAR(progress[1], 0.6f, 1e-5f);
  for (int i = 2; i < 5; ++i) EXPECT_FLOAT_EQ(progress[static_cast<size_t>(i)], 0.9f);

  op->allowSceneActivation = true;
  frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(eng().activeScene()->name(), "Garage");
  EXPECT_TRUE(saw("menu.onFrame")) << "the new scene runs in the frame it arrives";
}

TEST_F(SceneTest, ResetGivesAFreshEngine) {
  eng().loadScene("Boot");
  frame();
  // This puts it in the keep-alive scene, where a load would spare it; a reset must destroy it all
  // the same.
  eng().dontDestroyOnLoad(*eng().find("BootThing"));
  eng().clock().timeScale = 0.5f;
  tx::Engine::reset();
  EXPECT_TRUE(saw("boot.onDestroy")) << "the old engine tears its objects down";
  EXPECT_EQ(eng().activeScene(), nullptr);
  EXPECT_TRUE(eng().keepAliveScene().roots().empty());
  EXPECT_EQ(eng().sceneCount(), 0);
  EXPECT_EQ(eng().clock().frameCount, 0u);
  EXPECT_FLOAT_EQ(eng().clock().timeScale, 1.0f);
}

TEST_F(SceneTest, FindByPathAndName) {
  eng().registerScene("Tree", [](tx::Scene& s) {
    SceneObject* a = s.createObject("A");
    a->createChild("B")->createChild("C");
    s.createObject("A2")->createChild("Deep")->createChild("Leaf");
  });
  eng().loadScene("Tree");
  frame();
  tx::Scene& s = *eng().activeScene();
  EXPECT_EQ(s.find("A/B/C")->name, "C");
  EXPECT_EQ(s.find("A/B")->transform().path(), "A/B");
  // C is A's grandchild: a path has to name each level on the way, while findByName below finds a
  // nested object by its name alone.
  EXPECT_EQ(s.find("A/C"), nullptr);
  EXPECT_EQ(s.find("Nope"), nullptr);
  EXPECT_EQ(s.findByName("Leaf")->transform().path(), "A2/Deep/Leaf");
  EXPECT_EQ(eng().findByName("C"), s.find("A/B/C"));
  EXPECT_EQ(s.find("A")->find("B/C"), s.find("A/B/C"));
}

}  // namespace
