// The start panel's fades, and its timeline when the scene lacks the race around it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "game/race/UIStart.h"
#include "tests/game/ui/UiGameTest.h"

namespace {

class StartPanel : public uitest::UiGameTest {
 protected:
  // A start panel with its overlay; switched off, it runs only what a test starts on it.
  UIStart* panel(bool running) {
    tx::SceneObject* root = canvas()->createChild("UIStart");
    auto* start = root->addComponent<UIStart>();
    if (!running) start->setEnabled(false);
    tx::RectTransform* overlay = widget(*root, "image", {427, 240}, {854, 480});
    start->image = overlay->object().addComponent<tx::Image>();
    start->image->setColor(tx::Color::clear());
    return start;
  }
};

TEST_F(StartPanel, EachFadeRunsItsLengthAndEndsOnItsColourExactly) {
  struct Case {
    const char* name;
    tx::Routine (UIStart::*fade)();
    float from;
    std::vector<std::pair<int, float>> alphaAfterFrames;  // frames after the start -> overlay alpha
    int frames;                                           // until the routine has ended
  };
  // Frames of 1/64 s; a fade's first step is taken in the frame it starts.
  const Case cases[] = {
      {"ImageAlpha", &UIStart::ImageAlpha, 0.0f, {{0, 2.0f / 64}, {15, 0.5f}, {31, 1.0f}}, 32},
      {"ImageAlphaBlack", &UIStart::ImageAlphaBlack, 1.0f, {{0, 1.0f - 1.0f / 64 / 0.3f}, {19, 0.0f}}, 20},
      {"ImageAlphaa", &UIStart::ImageAlphaa, 0.0f, {{15, 0.5f}, {31, 1.0f}, {47, 0.5f}, {63, 0.0f}}, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIStart* start = panel(false);
    start->image->setColor({0, 0, 0, c.from});
    start->startRoutine((start->*c.fade)(), c.name);
    int at = 0;
    for (const auto& [frame, alpha] : c.alphaAfterFrames) {
      step(frame - at);
      at = frame;
      EXPECT_NEAR(start->image->color().a, alpha, 1e-5f) << "after " << frame << " frames";
    }
    EXPECT_EQ(start->image->color().r + start->image->color().g + start->image->color().b, 0.0f) << "black";
    step(c.frames - 1 - at);
    EXPECT_GT(tx::engine().routineCount(), 0u);
    step();
    EXPECT_EQ(tx::engine().routineCount(), 0u);
    tx::engine().destroy(&start->object());
    step();
  }
}

TEST_F(StartPanel, WithoutTheRaceAroundItTheOpeningSaysSoRunsItsCourseAndGoes) {
  tx::LogCapture log;
  tx::Ref<UIStart> start = panel(true);
  step();  // its first frame
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "UIStart: no current map"));
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "UIStart: the scene has no race root"));
  // One frame, the default 2 s path, 6.5 s to the green light, 0.5 s after it.
  run(1.0f / 64 + 2.0f + 6.5f + 0.5f - 1.0f / 64);
  EXPECT_TRUE(start);
  step();
  EXPECT_FALSE(start);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "UIStart: no race manager at the green light"));
}

}  // namespace
