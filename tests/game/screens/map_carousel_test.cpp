// The level map's ring carousel: the opening move, paging by the arrows (picked by the map camera's ray)
// and by flicks, what a press counts as, and the current map that follows the page.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/KeyMap.h"
#include "tests/game/screens/map_fixture.h"

namespace maptest {
namespace {

// A fresh career: episode 0 open with its first map, the current map.
using MapCarousel = MapTest;

TEST_F(MapCarousel, AFreshCareerRestsOnTheFirstEpisodesPage) {
  EXPECT_EQ(view()->currentIndex, 1);
  EXPECT_EQ(episodeInView(), 0);
  EXPECT_EQ(current(), mapOf(0, 0));
  // Page k holds episode k - 1; page 0 the last episode.
  ASSERT_EQ(view()->ess.size(), 4u);
  EXPECT_EQ(view()->ess[0]->index, 3);
  EXPECT_EQ(view()->ess[1]->index, 0);
  EXPECT_EQ(view()->imgCurrentEp->transform().position(), view()->imgEps[1]->transform().position());
}

TEST_F(MapCarousel, TheDotsStandInEpisodeOrder) {
  // Left to right: episodes 0 to 3, so the fresh career lights the leftmost dot.
  std::vector<std::pair<float, int>> byX;
  for (size_t k = 0; k < view()->ess.size(); ++k)
    byX.emplace_back(view()->imgEps[k]->transform().position().x, view()->ess[k]->index);
  std::sort(byX.begin(), byX.end());
  for (size_t i = 0; i < byX.size(); ++i) EXPECT_EQ(byX[i].second, static_cast<int>(i)) << "dot " << i;
  EXPECT_FLOAT_EQ(view()->imgCurrentEp->transform().position().x, byX.front().first);
}

TEST_F(MapCarousel, PagingRightFromPageZeroBringsTheLastPage) {
  // Page 0 to the centre first: two pages to the right of page 1 there is nothing but the ring.
  tap(*view()->btnLast);
  settle();
  ASSERT_EQ(view()->currentIndex, 0);
  ASSERT_EQ(episodeInView(), 3);
  tap(*view()->btnLast);
  settle();
  EXPECT_EQ(view()->currentIndex, 3);
  EXPECT_EQ(episodeInView(), view()->ess[3]->index);
  EXPECT_EQ(view()->imgCurrentEp->transform().position(), view()->imgEps[3]->transform().position());
  EXPECT_TRUE(view()->canmove);
}

TEST_F(MapCarousel, ASecondArrowTapDuringAMoveIsIgnored) {
  tap(*view()->btnNext);
  ASSERT_FALSE(view()->canmove);
  step(3);  // well inside the 0.2 s move
  tap(*view()->btnNext);
  view()->OnBtnNextClick();
  settle();
  EXPECT_EQ(view()->currentIndex, 2);
  EXPECT_EQ(episodeInView(), 1);
  EXPECT_TRUE(view()->canmove);
}

TEST_F(MapCarousel, APagingMoveTakesAFifthOfASecond) {
  view()->OnBtnNextClick();
  run(0.19f);
  EXPECT_FALSE(view()->canmove);
  run(0.05f);
  EXPECT_TRUE(view()->canmove);
}

TEST_F(MapCarousel, PagingOntoALockedEpisodeMakesItsExamCurrentAndBackTheMapLastChosen) {
  ASSERT_TRUE(MapManager::Instance->Episodes[1]->EpisodeLocked());
  tap(*view()->btnNext);
  settle();
  EXPECT_EQ(episodeInView(), 1);
  EXPECT_EQ(current(), MapManager::Instance->Episodes[1]->ExamMap());
  EXPECT_TRUE(current()->isexam);
  tap(*view()->btnLast);
  settle();
  EXPECT_EQ(episodeInView(), 0);
  EXPECT_EQ(current(), mapOf(0, 0));
}

TEST_F(MapCarousel, KeysPageLeftAndRight) {
  tx::Input::get().pressKey(tx::keys::Right);
  step();
  tx::Input::get().releaseKey(tx::keys::Right);
  settle();
  EXPECT_EQ(episodeInView(), 1);
  tx::Input::get().pressKey(tx::keys::Left);
  step();
  tx::Input::get().releaseKey(tx::keys::Left);
  settle();
  EXPECT_EQ(episodeInView(), 0);
}

// The current map in the last episode: its page is page 0, brought in by the opening move.
class MapOpening : public MapTest {
 protected:
  void prepare(MapManager& maps) override {
    maps.Episodes[3]->SetEpisodeLocked(false);
    maps.Episodes[3]->maps[0]->SetLocked(false);
    maps.currentMap = maps.Episodes[3]->maps[0];
  }
};

TEST_F(MapOpening, TheOpeningMoveBringsTheCurrentEpisodesPage) {
  EXPECT_EQ(view()->currentIndex, 0);
  EXPECT_EQ(episodeInView(), 3);
  EXPECT_EQ(view()->imgCurrentEp->transform().position(), view()->imgEps[0]->transform().position());
  // The opening move does not pick a map: the current one stays.
  EXPECT_EQ(current(), mapOf(3, 0));
  // Paging on from there goes round the ring: page 1 holds the first episode.
  tap(*view()->btnNext);
  settle();
  EXPECT_EQ(view()->currentIndex, 1);
  EXPECT_EQ(episodeInView(), 0);
}

// What a press counts as, over an open card that is not the current map.
class MapPress : public MapTest {
 protected:
  void prepare(MapManager& maps) override { maps.Episodes[0]->maps[1]->SetLocked(false); }
};

TEST_F(MapPress, ShortStillPressesTapAndTheRestPageByTheirLastStep) {
  struct Case {
    const char* what;
    std::vector<tx::Vec2> steps;
    float hold;
    bool tap;
    int pagesBy;  // currentIndex change
  };
  const Case cases[] = {
      {"still and short", {}, 0, true, 0},
      {"3 px in one step", {{3, 0}}, 0, true, 0},
      {"4 px in one step", {{4, 0}}, 0, false, -1},
      {"4 px leftwards", {{-4, 0}}, 0, false, 1},
      {"4 px in 1 px steps", {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, 0, false, 0},
      {"4 px upwards", {{0, 4}}, 0, false, 0},
      {"held 0.6 s", {}, 0.6f, false, 0},
      {"held 0.6 s, then a 2 px step", {{2, 0}}, 0.6f, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapManager::Instance->currentMap = mapOf(0, 0);
    const int before = view()->currentIndex;
    press(centreOf(*card(0, 1)), c.steps, c.hold);
    settle();
    EXPECT_EQ(current() == mapOf(0, 1), c.tap);
    EXPECT_EQ(view()->currentIndex, (before + c.pagesBy + 4) % 4);
    // Back to the first episode's page for the next case.
    while (episodeInView() != 0) {
      view()->OnBtnNextClick();
      settle();
    }
  }
}

TEST_F(MapPress, ASecondFingerNeitherTapsNorPages) {
  auto& ui = tx::EventSystem::get();
  const tx::Vec2 at = centreOf(*card(0, 1));
  ui.pointerDown(0, at);
  step();
  ui.pointerDown(1, at + tx::Vec2{0, 30});
  step();
  ui.pointerMove(1, at + tx::Vec2{40, 30});
  step();
  ui.pointerUp(1, at + tx::Vec2{40, 30});
  step();
  ui.pointerUp(0, at);
  settle();
  EXPECT_EQ(view()->currentIndex, 1);
  EXPECT_EQ(current(), mapOf(0, 1));  // the first finger's tap
}

}  // namespace
}  // namespace maptest
