// The opening of a race scene, frame by frame: the map card, the fly-over, the dip to black, the grid
// sweep with the countdown, the green light and the start panel going.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/race/GameInfoView.h"
#include "game/race/GameView.h"
#include "game/race/MiniMap.h"
#include "game/shell/SoundManager.h"
#include "game/vehicles/Zelk_Camera.h"
#include "tests/content/race_start_fixture.h"

namespace {

using starttest::kStep;
using starttest::RaceStart;

// From the frame the scene shows: one frame, the path, then 0.5 + 1.5 + 0.5 + 1.5 + 0.5 + 1.5 + 0.5 s.
int greenLightFrame(float pathSeconds) {
  // With a 2 s path this is 1 + 100 + 325 = 426, where 325 frames at 0.02 s are the 6.5 s of dips
  // and numbers. The quotient is rounded because a float division can land just under a whole
  // number, and a plain cast would then lose a frame.
  return 1 + static_cast<int>(std::lround(pathSeconds / kStep)) + 325;
}
// The dip to black starts right after the path; the picture is black and the grid camera on 0.5 s later.
int dipFrame(float pathSeconds) { return 1 + static_cast<int>(std::lround(pathSeconds / kStep)); }

TEST_F(RaceStart, TheGreenLightComesAfterThePathAndSixAndAHalfSecondsAndOneFrame) {
  for (float path : {2.0f, 3.0f}) {
    SCOPED_TRACE(path);
    show(0, pathsOf(path));
    // racing() is also false when there is no controller, so this check has to come first for the
    // next one to mean that the race is set up but still held.
    ASSERT_NE(controller(), nullptr) << "the start panel sets the race up before its first frame";
    EXPECT_FALSE(racing());
    ASSERT_TRUE(stepUntil(racing));
    EXPECT_EQ(frames, greenLightFrame(path));
    // For the 2 s path, 426 frames * 0.02 s = 8.52 s, which is 2 + 6.5 + 0.02.
    EXPECT_NEAR(frames * kStep, path + 6.5f + kStep, 1e-4f);
  }
}

TEST_F(RaceStart, AMapWithATwoSecondPathRacesAboutEightAndAHalfSecondsAfterItShows) {
  show(0, pathsOf(2.0f));
  ASSERT_TRUE(stepUntil(racing));
  EXPECT_NEAR(frames * kStep, 8.5f, 0.05f);
}

TEST_F(RaceStart, TheChosenPathSetsTheWaitBeforeTheDip) {
  show(0);
  CameraLookScene* cls = GamePlay::Instance->cls.get();
  ASSERT_NE(cls, nullptr);
  // The path is left as the scene built it, so the wait depends on which one was picked. Its timer
  // is read now because the fly-over camera is gone by the time the race runs.
  const float path = cls->current.timer;
  EXPECT_GE(path, 2.0f);
  EXPECT_LE(path, 3.0f);
  ASSERT_TRUE(stepUntil(racing));
  EXPECT_EQ(frames, greenLightFrame(path));
}

TEST_F(RaceStart, NoCountdownNumberShowsBeforeTheDipAndAllAreGoneAtTheGreenLight) {
  show(0, pathsOf(2.0f));
  // The dip starts at frame 101 and takes 25 frames to reach black, so the first number is due at
  // frame 126.
  const int dark = dipFrame(2.0f) + 25;
  std::vector<tx::Ref<tx::SceneObject>> fonts;
  // Which number shows, frame by frame: 0 none, else the digit.
  std::vector<int> shown;
  // The frame limit ends the loop if the green light never comes; the size check after it then
  // fails.
  while (!racing() && frames < 1000) {
    // The references are copied once, when the grid camera first switches on, because that camera
    // and its list are gone after the green light.
    if (fonts.empty() && GamePlay::Instance->csa && GamePlay::Instance->csa->object().activeSelf())
      fonts = GamePlay::Instance->csa->fonts;
    int digit = 0;
    for (size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i] && fonts[i]->activeInHierarchy()) {
        EXPECT_EQ(digit, 0) << "two numbers at once in frame " << frames;
        // The list runs in counting order: index 0 is the 3, index 1 the 2 and index 2 the 1. A
        // digit that is already set when another font is found active means two show together.
        digit = 3 - static_cast<int>(i);
      }
    // Recorded before stepping, so shown[f] is the number on screen in frame f. The green-light
    // frame itself is not recorded, which makes the size equal to its frame number, 426.
    shown.push_back(digit);
    step();
  }
  ASSERT_EQ(fonts.size(), 3u);
  ASSERT_EQ(static_cast<int>(shown.size()), greenLightFrame(2.0f));
  for (int f = 0; f < dark; ++f) ASSERT_EQ(shown[f], 0) << "a number before the dip, frame " << f;
  // 3 from the dip's bottom for 1.5 s and the fade; 2 and 1 after each fade.
  EXPECT_EQ(shown[dark], 3);
  EXPECT_EQ(shown[dark + 99], 3);
  // Each number holds for 100 frames, 1.5 s plus the 0.5 s fade: 3 in frames 126 to 225, 2 in 226
  // to 325, 1 in 326 to 425.
  EXPECT_EQ(shown[dark + 100], 2);
  EXPECT_EQ(shown[dark + 199], 2);
  EXPECT_EQ(shown[dark + 200], 1);
  EXPECT_EQ(shown.back(), 1);
  for (const auto& f : fonts) EXPECT_FALSE(f) << "destroyed at the green light";
}

TEST_F(RaceStart, TheFinishHolderAndItsMarkerAppearOnlyAtTheEndOfTheGridSweep) {
  show(0, pathsOf(2.0f));
  Level* level = GamePlay::Instance->currentLevel.get();
  ASSERT_NE(level, nullptr);
  tx::Ref<tx::SceneObject> go = level->Go;
  ASSERT_TRUE(go);
  ASSERT_NE(go->getComponent<MapMarker>(), nullptr);
  EXPECT_EQ(go->name, "Font_FINISH");
  const int sweepStart = dipFrame(2.0f) + 25;
  tx::Ref<CameraStartAni> grid;
  while (!racing() && frames < 1000) {
    ASSERT_FALSE(go->activeInHierarchy()) << "frame " << frames;
    step();
    // The grid camera is looked up one frame into its sweep, frame 127, and kept as a reference so
    // that its removal can be seen after the loop.
    if (frames == sweepStart + 1) {
      grid = GamePlay::Instance->csa;
      ASSERT_TRUE(grid);
      EXPECT_TRUE(grid->camera->activeInHierarchy()) << "the grid camera films its sweep";
      EXPECT_EQ(grid->Go, go);
    }
  }
  // 126 + 300 = 426, the same frame greenLightFrame gives for a 2 s path.
  EXPECT_EQ(frames, sweepStart + 300) << "three moves of 2 s end with the green light";
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_TRUE(go->getComponent<MapMarker>()->isActiveAndEnabled());
  EXPECT_FALSE(grid) << "the grid camera removes itself";
}

TEST_F(RaceStart, TheGoBoardAtTheLineShowsOnlyFromTheGreenLight) {
  show(0, pathsOf(2.0f));
  Level* level = GamePlay::Instance->currentLevel.get();
  ASSERT_NE(level, nullptr);
  tx::Ref<tx::SceneObject> board = level->currentLAP;
  ASSERT_TRUE(board);
  while (!racing() && frames < 1000) {
    ASSERT_FALSE(board->activeInHierarchy()) << "GO during the countdown, frame " << frames;
    step();
  }
  // Tells a real green light from a loop that ran into its frame limit.
  ASSERT_TRUE(racing());
  EXPECT_TRUE(board->activeInHierarchy()) << "GO at the green light";
}

TEST_F(RaceStart, TheMapCardSlidesInDuringTheFlyOverAndOutInTheDark) {
  show(0, pathsOf(2.0f));
  UIStart* start = panel();
  ASSERT_NE(start, nullptr);
  const float rest = start->infoPos->transform().localPosition().x;
  const tx::Ref<tx::RectTransform> cards[] = {start->img0, start->img1, start->img2};
  float heights[3], waiting[3];
  for (int i = 0; i < 3; ++i) {
    heights[i] = cards[i]->transform().localPosition().y;
    waiting[i] = cards[i]->transform().localPosition().x;
    EXPECT_GT(waiting[i], rest + 500) << "off screen until the fly-over";
  }
  auto x = [&](int i) { return cards[i]->transform().localPosition().x; };
  // Takes an absolute frame and steps the difference, so targets must rise: one already passed
  // steps nothing.
  auto stepTo = [&](int frame) { step(frame - frames); };
  // In: 0.3 s each, 0.3 s apart, from the frame after the scene shows.
  stepTo(10);
  // Each slide takes 15 frames. At frame 10 the first card is under way and the second has not
  // begun; at frame 25 the first has arrived, the second is moving and the third still waits.
  EXPECT_LT(x(0), waiting[0]);
  EXPECT_GT(x(0), rest);
  EXPECT_FLOAT_EQ(x(1), waiting[1]);
  stepTo(25);
  EXPECT_FLOAT_EQ(x(0), rest);
  EXPECT_LT(x(1), waiting[1]);
  EXPECT_FLOAT_EQ(x(2), waiting[2]);
  stepTo(50);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(x(i), rest);
  // Out: in the dark, to 500 units left of the rest, 0.1 s apart.
  const int dark = dipFrame(2.0f) + 25;
  stepTo(dark);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(x(i), rest);
  stepTo(dark + 10);
  // Starts are 5 frames apart, so 10 frames into the dark the first card has left while the third
  // is only due to start.
  EXPECT_LT(x(0), rest);
  EXPECT_FLOAT_EQ(x(2), rest);
  stepTo(dark + 30);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(x(i), rest - 500);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(cards[i]->transform().localPosition().y, heights[i]);
}

TEST_F(RaceStart, TheCardShowsTheMapsNameDescriptionAndThreeStarCoins) {
  show(0);
  UIStart* start = panel();
  ASSERT_NE(start, nullptr);
  Map* map = MapManager::Instance->currentMap;
  EXPECT_EQ(start->txtName->text(), TextLuangerManager::GetStringById(map->level_name).value_or("?"));
  EXPECT_EQ(start->txtDesc->text(), TextLuangerManager::GetStringById(map->des).value_or("?"));
  EXPECT_EQ(start->txtPrice->text(), std::to_string(map->award[2]));
  // The bindings follow a change of language.
  TextLuangerManager::ChangeLuanage(LanguageType::German);
  // The expected text is looked up again after the switch, so a label still holding the old
  // language's text differs from it wherever the two translations differ.
  EXPECT_EQ(start->txtName->text(), TextLuangerManager::GetStringById(map->level_name).value_or("?"));
}

TEST_F(RaceStart, ThePictureDipsToBlackAroundEachChangeOfNumber) {
  show(0, pathsOf(2.0f));
  tx::Ref<tx::Image> overlay = panel()->image;
  auto alpha = [&] { return overlay->color().a; };
  auto stepTo = [&](int frame) { step(frame - frames); };
  const int dip = dipFrame(2.0f);
  EXPECT_FLOAT_EQ(alpha(), 0.0f);
  stepTo(dip);
  // One frame of a 0.5 s fade is 0.02 / 0.5 = 0.04, so the dip's first step already shows in this
  // frame and the 25th, at dip + 24, reaches full black.
  EXPECT_NEAR(alpha(), 0.04f, 1e-4f) << "the dip starts";
  stepTo(dip + 24);
  EXPECT_FLOAT_EQ(alpha(), 1.0f) << "black 0.5 s in: the grid camera takes over";
  stepTo(dip + 49);
  EXPECT_FLOAT_EQ(alpha(), 0.0f) << "and clear again 0.5 s later";
  // Before each of "2", "1" and the green light: 0.5 s to black, then 0.3 s back.
  for (int count = 1; count <= 3; ++count) {
    // The fade fills the last 25 frames of each number's 100. For count 1 it starts at 101 + 25 +
    // 100 - 25 = 201, is black at 225, and the number changes at 226.
    const int fade = dip + 25 + 100 * count - 25;
    stepTo(fade - 1);
    EXPECT_FLOAT_EQ(alpha(), 0.0f) << count;
    stepTo(fade + 24);
    EXPECT_FLOAT_EQ(alpha(), 1.0f) << count;
    // Clearing takes 15 frames, so the last one ends at frame 440, before the panel that owns the
    // overlay goes at 451.
    stepTo(fade + 25 + 14);
    EXPECT_FLOAT_EQ(alpha(), 0.0f) << count;
  }
}

TEST_F(RaceStart, TheCountdownBeepsAndTheGreenLightSoundsAndReleasesTheCars) {
  show(0, pathsOf(2.0f));
  SoundManager* sound = SoundManager::Instance.get();
  ASSERT_NE(sound, nullptr);
  auto clip = [&] {
    tx::AudioSource* s = sound->buttonSource();
    // A clip that has stopped counts as no name, so a match means the sound is playing in that
    // very frame.
    return s && s->clip && s->isPlaying() ? s->clip->name : std::string();
  };
  const int dark = dipFrame(2.0f) + 25;
  step(dark - 1 - frames);
  EXPECT_NE(clip(), "Sound/go1");
  for (int count = 0; count < 3; ++count) {
    // The first step goes from frame 125 to 126, where the 3 appears; the next two land on 226 and
    // 326, where 2 and 1 do.
    step(count == 0 ? 1 : 100);
    EXPECT_EQ(clip(), "Sound/go1") << "number " << 3 - count;
  }
  EXPECT_EQ(sound->uninterruptedSource()->clip->name, "Sound/engine") << "the engines at 1";
  EXPECT_FALSE(racing());
  step(100);
  EXPECT_TRUE(racing());
  EXPECT_EQ(clip(), "Sound/go4");
}

TEST_F(RaceStart, TheRaceCameraStaysOffUntilTheGreenLightAndTheHudIsHidden) {
  show(0, pathsOf(2.0f));
  ASSERT_TRUE(Zelk_Camera::Instance);
  tx::Ref<tx::Camera> cam = Zelk_Camera::Instance->cam;
  ASSERT_TRUE(cam);
  ASSERT_TRUE(GameView::Instance && GameInfoView::Instance);
  while (!racing() && frames < 1000) {
    // Checked before each step, so it covers every frame from 0 up to the one before the green
    // light.
    ASSERT_FALSE(cam->isActiveAndEnabled()) << "frame " << frames;
    ASSERT_FALSE(GameInfoView::Instance->UIGameObject->activeInHierarchy()) << "frame " << frames;
    ASSERT_FALSE(GameView::Instance->UIGameObject->activeInHierarchy()) << "frame " << frames;
    // Exactly one camera films the opening.
    ASSERT_EQ(tx::Camera::allCameras().size(), 1u) << "frame " << frames;
    step();
  }
  EXPECT_TRUE(cam->isActiveAndEnabled());
}

TEST_F(RaceStart, TheStartPanelGoesHalfASecondAfterTheGreenLightAndPutsTheFireworksAway) {
  show(0, pathsOf(2.0f));
  tx::Ref<UIStart> start = panel();
  ASSERT_TRUE(start);
  ASSERT_TRUE(stepUntil(racing));
  Level* level = GamePlay::Instance->currentLevel.get();
  ASSERT_TRUE(level->fireStartPos);
  // Switched on by hand so that the panel has something to put away when it goes.
  level->fireStartPos->setActive(true);
  // The green light is at frame 426, so the panel must still stand at 450 and be gone at 451, 25
  // frames or 0.5 s after it.
  step(24);
  EXPECT_TRUE(start);
  step();
  EXPECT_FALSE(start) << "0.5 s after GO";
  EXPECT_FALSE(level->fireStartPos->activeSelf());
  EXPECT_FALSE(GamePlay::Instance->cls) << "the fly-over camera went at the dip";
}

}  // namespace
