// The game's request to end the application: kept until a fresh engine, the first status stands.
#include "tests/engine/core/CoreTestSupport.h"

using namespace coretest;

namespace {

using QuitRequestTest = CoreTest;

TEST_F(QuitRequestTest, AskedInAFrameIsSeenAfterIt) {
  loadNow("Menu", [](tx::Scene& s) {
    s.createObject("Quitter")->addComponent<Probe>("q")->atFrame = [](Probe& p) {
      if (p.frames == 3) tx::engine().requestQuit(0);
    };
  });
  frame();  // the probe's second frame
  EXPECT_FALSE(eng().quitRequested());
  frame();
  ASSERT_TRUE(eng().quitRequested());
  EXPECT_EQ(*eng().quitRequested(), 0);
}

TEST_F(QuitRequestTest, TheFirstStatusStands) {
  eng().requestQuit(3);
  eng().requestQuit(0);
  EXPECT_EQ(eng().quitRequested(), 3);
}

TEST_F(QuitRequestTest, AFreshEngineHasNone) {
  eng().requestQuit(0);
  tx::Engine::reset();
  EXPECT_FALSE(tx::engine().quitRequested());
}

}  // namespace
