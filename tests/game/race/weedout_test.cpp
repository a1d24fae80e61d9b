// The elimination: a knock-out every 15 seconds of race clock, the countdown, the last car standing.
#include "tests/game/race/race_fixture.h"

namespace racetest {
namespace {

// Runs the elimination mode by calling its ranking and clock steps directly, then reads the car
// lists, labels and results they leave. SetUp() puts three rivals and the player on a one-lap map,
// so car indices 0 to 2 are rivals and 3 is the player. place() comes before a knock-out, because
// the ranks it has recounted decide who goes. run() then moves the race clock, returning the
// countdown labels and adding to the warnings.
class Elimination : public RaceTest {
 protected:
  // Three rivals and the player, placed by waypoints passed: progress[i] for rival i, then the player.
  void SetUp() override {
    RaceTest::SetUp();
    m = map(3);
    ASSERT_EQ(m->gameMode, GameMode::WeedOut);
    m->lap = 1;
    gc = std::make_unique<GC_WeedOut>();
    field(*gc, 3);
  }
  void place(std::vector<int> progress) {
    // Setting pointNum changes no rank by itself; the recount after the loop does.
    for (size_t i = 0; i < progress.size(); ++i) gc->cars[i]->pointNum = progress[i];
    gc->CalcuCarsDisAndRank();
  }
  // Whole seconds of clock, two steps each; the countdown label after each second, and the warning
  // number when one was put up in that second.
  std::vector<std::string> run(int seconds) {
    std::vector<std::string> labels;
    delta(0.5f);
    for (int s = 0; s < seconds; ++s) {
      // Emptied first, so the text read below was written within this second and is not left over
      // from an earlier one.
      info().txtPlayerOutTime->setText("");
      gc->CalculateAndUpdateTime();
      gc->CalculateAndUpdateTime();
      labels.push_back(text(info().txtNexteltminationTime));
      warnings.push_back(text(info().txtPlayerOutTime));
    }
    return labels;
  }
  // Grows over each run() of a test, so entry 9 is the tenth second on the clock.
  std::vector<std::string> warnings;
  // Searches activeCars, because a knocked-out car can still be found in cars.
  bool active(int i) const {
    return std::find(gc->activeCars.begin(), gc->activeCars.end(), gc->cars[static_cast<size_t>(i)]) !=
           gc->activeCars.end();
  }

  Map* m = nullptr;
  std::unique_ptr<GC_WeedOut> gc;
};

TEST_F(Elimination, TheLastCarGoesEveryFifteenSecondsAndTheCountdownRunsFrom14To0) {
  gc->start = true;
  place({40, 20, 10, 30});  // ranks 1, 3, 4 and the player 2
  // Thirty steps of 0.5 s. The label shows the seconds left: 14 after the first second, 0 at the
  // fifteenth, when the knock-out falls.
  std::vector<std::string> labels = run(15);
  EXPECT_EQ(labels, (std::vector<std::string>{"14", "13", "12", "11", "10", "9", "8", "7", "6", "5", "4", "3",
                                              "2", "1", "0"}));
  EXPECT_FALSE(active(2)) << "the last car is out";
  EXPECT_FALSE(gc->cars[2]->object().activeSelf()) << "and off the track";
  EXPECT_TRUE(active(0) && active(1) && active(3));
  EXPECT_EQ(gc->cars.size(), 4u) << "it stays among the cars for the results";
  EXPECT_EQ(text(info().txtCarsNum), "/3");
  EXPECT_EQ(gc->weedOutTimer, 0);
  // Entry 9 is clock second 10, with 5 seconds left, hence the 5.
  EXPECT_EQ(warnings,
            (std::vector<std::string>{"", "", "", "", "", "", "", "", "", "5", "4", "3", "2", "1", ""}))
      << "a warning at clock seconds 10 to 14, whoever is last";
  EXPECT_EQ(text(info().txtOut), gc->cars[2]->racername + "  OUT");

  labels = run(1);
  EXPECT_EQ(labels.back(), "14") << "the next cycle";
  // With the second above this makes 15, a full cycle.
  run(14);
  EXPECT_FALSE(active(1)) << "30 s: the last of the three left";
  EXPECT_FALSE(gc->over);
}

TEST_F(Elimination, APlayerInLastPlaceIsKnockedOutWithNoStarsAndReadsOut) {
  gc->start = true;
  place({40, 30, 20, 10});  // the player last
  // One second short of the first knock-out.
  run(14);
  EXPECT_FALSE(gc->over);
  run(1);
  ASSERT_TRUE(gc->over) << "the race ends at once";
  EXPECT_EQ(gc->star, 0);
  EXPECT_EQ(m->StarNum(), 0);
  EXPECT_FLOAT_EQ(m->BestTime(), 0.0f) << "a knocked-out player records nothing";
  ASSERT_TRUE(gc->results);
  const OverArgs& oa = *gc->results;
  ASSERT_EQ(oa.carsArgs.size(), 4u);
  EXPECT_TRUE(oa.carsArgs[3].isPlayer);
  EXPECT_EQ(oa.carsArgs[3].time, "OUT");
  EXPECT_FALSE(oa.winorlose);
  EXPECT_FLOAT_EQ(oa.carsArgs[3].timer, 15.0f) << "no 0.6 s steps in the elimination";
}

TEST_F(Elimination, TheLastCarStandingRacesOnAloneAndWins) {
  gc->start = true;
  place({30, 20, 10, 40});  // the player leads
  // Three cycles: rival 2 goes at 15 s, rival 1 at 30 s, rival 0 at 45 s.
  run(45);
  EXPECT_FALSE(active(0) || active(1) || active(2)) << "all three rivals are out";
  EXPECT_EQ(gc->activeCars.size(), 1u);
  const std::string label = text(info().txtNexteltminationTime);
  run(30);
  EXPECT_FALSE(gc->over) << "no knock-out of the last car standing";
  EXPECT_EQ(text(info().txtNexteltminationTime), label);
  EXPECT_FALSE(info().txtNexteltminationTime->transform().parent()->object().activeSelf())
      << "the countdown is put away";

  // The player completes the lap alone.
  Zelk_AICarController& p = *gc->playerAICarControll;
  // The map has one lap, so the next ranking ends the race.
  p.lap = 1;
  gc->CalcuCarsDisAndRank();
  ASSERT_TRUE(gc->over);
  EXPECT_EQ(p.rank, 1);
  EXPECT_EQ(gc->star, 3);
  EXPECT_EQ(m->StarNum(), 3);
  const OverArgs& oa = *gc->results;
  EXPECT_TRUE(oa.carsArgs[0].isPlayer);
  EXPECT_NE(oa.carsArgs[0].time, "OUT");
  for (size_t i = 1; i < oa.carsArgs.size(); ++i) EXPECT_EQ(oa.carsArgs[i].time, "OUT") << i;
}

TEST_F(Elimination, OnEqualRanksTheEarlierCarIsKnockedOut) {
  place({20, 20, 30, 40});  // rivals 0 and 1 share the last place
  ASSERT_EQ(gc->cars[0]->rank, gc->cars[1]->rank);
  // Called directly, with the race not started, so only the ranks decide.
  gc->WeekOut();
  EXPECT_FALSE(active(0));
  EXPECT_TRUE(active(1));
}

}  // namespace
}  // namespace racetest
