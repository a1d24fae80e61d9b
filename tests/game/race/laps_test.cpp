// The player's lap records and the banners at the line.
#include "tests/game/race/race_fixture.h"

namespace racetest {
namespace {

// Drives UpdateRankAndLapView by hand on a small field of one opponent and the player, and reads
// back what it did to the banner, the lap records, the labels and the end of the race. SetUp must
// wake the layout and run a frame before the controller is built, as the banner checks start from
// the GO banner already hanging. The tests then set the player's lap, rank or waypoint directly
// and call the update, which compares them with the values remembered in lapTemp and rankTemp.
class Laps : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    m = map(0);
    play = GamePlay::Instance.get();
    play->currentLevel = play->levels.at(0);
    level = play->currentLevel.get();
    level->object().setActive(true);  // as the race set-up does: the layout wakes
    tx::engine().frame(0.02f);        // and reaches its first frame
    gc = std::make_unique<GC_Classics>();
    field(*gc, 1);
    p = gc->playerAICarControll.get();
    // Starting with equal ranks keeps a rank change out of the lap tests; the last test sets the
    // two apart on purpose.
    gc->rankTemp = p->rank;
  }
  // The name of the banner hanging at the line, "" for none.
  std::string banner() const { return level->currentLAP ? level->currentLAP->name : std::string(); }
  // One reaction pass with the player on `lap`, at the banner mark or not.
  void pass(int lap, bool atMark) {
    p->lap = lap;
    gc->lapTemp = lap;  // no lap change in this pass
    // One waypoint past showEndPos is enough to count as away from the mark.
    p->nextRankWaypoint = atMark ? level->showEndPos : level->showEndPos + 1;
    gc->UpdateRankAndLapView();
  }

  Map* m = nullptr;
  GamePlay* play = nullptr;
  Level* level = nullptr;
  std::unique_ptr<GC_Classics> gc;
  Zelk_AICarController* p = nullptr;
};

TEST_F(Laps, TheLayoutHangsTheGoBannerAndHidesTheFinishHolderUntilTheSweepEnds) {
  EXPECT_EQ(level->Go->name, "Font_FINISH");
  EXPECT_FALSE(level->Go->activeSelf());
  EXPECT_EQ(banner(), "GO");
  EXPECT_EQ(level->aiSpawnPoint.size(), 8u);
  EXPECT_TRUE(level->aiSpawnPoint[7]);
}

struct BannerCase {
  int laps;
  std::vector<std::string> byLap;  // banner put up at the mark on lap 0, 1, 2, 3 ("" none)
};

class Banners : public Laps, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(Banners, OnePerLapToComeOncePerRace) {
  const BannerCase& c = GetParam();
  m->lap = c.laps;
  for (int lap = 0; lap < static_cast<int>(c.byLap.size()); ++lap) {
    const std::string before = banner();
    pass(lap, false);
    EXPECT_EQ(banner(), before) << "away from the mark, lap " << lap;
    pass(lap, true);
    // An empty entry means the old banner stays: with 2 laps, lap 2 still shows the FINISH hung on
    // lap 1, and with 4 laps GO hangs throughout.
    const std::string expected =
        c.byLap[static_cast<size_t>(lap)].empty() ? before : c.byLap[static_cast<size_t>(lap)];
    EXPECT_EQ(banner(), expected) << "at the mark, lap " << lap;
    // Taking the banner down makes a second hanging visible, since the same name would otherwise
    // hide it. It is put back so that the next lap starts from what really hung.
    const tx::Ref<tx::SceneObject> hanging = level->currentLAP;
    level->currentLAP = nullptr;
    pass(lap, true);
    EXPECT_EQ(banner(), "") << "each banner once, lap " << lap;
    level->currentLAP = hanging;
  }
  EXPECT_EQ(level->fireStartPos->activeSelf(), c.laps == 1) << "fireworks only on one-lap races";
}

INSTANTIATE_TEST_SUITE_P(LapCounts, Banners,
                         ::testing::Values(BannerCase{1, {"FINISH", "", "", ""}},
                                           BannerCase{2, {"LAP2", "FINISH", "", ""}},
                                           BannerCase{3, {"LAP2", "LAP3", "FINISH", ""}},
                                           BannerCase{4, {"", "", "", ""}}),
                         [](const auto& info) { return std::to_string(info.param.laps) + "Laps"; });

TEST_F(Laps, ACompletedLapIsRecordedWithItsNitroAndCrashesAndTheCountersStartAgain) {
  m->lap = 3;
  gc->time = 41.5f;
  gc->useNosNum = 2;
  gc->collisionNum = 3;
  p->lap = 1;
  gc->UpdateRankAndLapView();
  ASSERT_EQ(gc->lapdates.size(), 1u);
  EXPECT_EQ(gc->lapdates[0].lap, 1);
  EXPECT_FLOAT_EQ(gc->lapdates[0].time, 41.5f);
  EXPECT_EQ(gc->lapdates[0].useNosNum, 2);
  EXPECT_EQ(gc->lapdates[0].crashNum, 3);
  EXPECT_FLOAT_EQ(gc->time, 0.0f);
  EXPECT_EQ(gc->useNosNum, 0);
  EXPECT_EQ(gc->collisionNum, 0);
  EXPECT_EQ(text(info().txtLap), "2");
  EXPECT_FALSE(gc->over);
}

TEST_F(Laps, ReachingLapZeroFromBehindTheLineRecordsNothing) {
  m->lap = 2;
  // Both start at -1, so the step to 0 below is a lap change, yet not a completed lap.
  p->lap = gc->lapTemp = -1;
  gc->time = 3.0f;
  p->lap = 0;
  gc->UpdateRankAndLapView();
  EXPECT_TRUE(gc->lapdates.empty());
  EXPECT_FLOAT_EQ(gc->time, 3.0f) << "the lap clock runs on into lap 1";
  EXPECT_EQ(gc->lapTemp, 0);
}

TEST_F(Laps, TheLastLapEndsTheRace) {
  m->lap = 2;
  // With two laps, completing lap 1 leaves the race running and completing lap 2 ends it; both are
  // recorded.
  p->lap = 1;
  gc->UpdateRankAndLapView();
  EXPECT_FALSE(gc->over);
  p->lap = 2;
  gc->UpdateRankAndLapView();
  EXPECT_TRUE(gc->over);
  EXPECT_EQ(gc->lapdates.size(), 2u);
  ASSERT_TRUE(gc->results);
  EXPECT_EQ(gc->results->lapdates.size(), 2u);
}

TEST_F(Laps, ARankChangeUpdatesTheLabel) {
  gc->rankTemp = 2;
  p->rank = 1;
  gc->UpdateRankAndLapView();
  EXPECT_EQ(gc->rankTemp, 1);
  EXPECT_EQ(text(info().txtRank), "1");
}

}  // namespace
}  // namespace racetest
