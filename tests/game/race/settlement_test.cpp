// The race end: results rows, the tie break, the awards, and what the race end writes.
#include "game/common/Help.h"
#include "tests/game/race/race_fixture.h"

namespace racetest {
namespace {

// Rivals' waypoints passed and race times; the player's progress and time last.
void standings(GameControll& gc, const std::vector<int>& progress, const std::vector<float>& times) {
  // Progress fixes the size of the field: the player is the last entry of cars, so progress needs
  // one value more than there are rivals, and cars must hold at least that many. times may be
  // shorter, and a car without an entry keeps the alltime it already has.
  for (size_t i = 0; i < progress.size(); ++i) {
    gc.cars[i]->pointNum = progress[i];
    if (i < times.size()) gc.cars[i]->alltime = times[i];
  }
}

TEST_F(RaceTest, RowsBehindThePlayerGetSixTenthsOfASecondPerPlace) {
  map(0);
  GC_Classics gc;
  field(gc, 5);
  standings(gc, {60, 55, 40, 30, 20, 50}, {100, 101, 130, 140, 150});  // the player third of six
  // The player's time comes from the race clock, as times covers the five rivals alone: 1 min 42 s
  // gives the 102 of the third row.
  gc.minute = 1;
  gc.second = 42;
  gc.GameOver();
  ASSERT_TRUE(gc.results);
  const OverArgs& oa = *gc.results;
  ASSERT_EQ(oa.carsArgs.size(), 6u);
  EXPECT_EQ(oa.rank, 3);
  // The addition is 0.6 s times the row's zero-based index, not the distance from the player: row
  // 3 gets 3 * 0.6 = 1.8, row 4 gets 2.4 and row 5 gets 3.0. The rows ahead of the player and the
  // player's own row keep their times.
  const std::vector<float> expected{100, 101, 102, 130 + 1.8f, 140 + 2.4f, 150 + 3.0f};
  for (size_t i = 0; i < 6; ++i) {
    const OverRankInfoArgs& row = oa.carsArgs[i];
    EXPECT_EQ(row.rank, static_cast<int>(i) + 1);
    EXPECT_FLOAT_EQ(row.timer, expected[i]) << "row " << i;
    EXPECT_EQ(row.time, Help::FormatSeconds(expected[i])) << "row " << i;
  }
  EXPECT_TRUE(oa.carsArgs[2].isPlayer);
  EXPECT_EQ(oa.carsArgs[2].racername, "You");
  EXPECT_EQ(oa.carsArgs[3].racername, "Rival2");
}

TEST_F(RaceTest, TheResultsShowEachCarsNameNotItsTemplate) {
  map(0);
  GC_Classics gc;
  field(gc, 3);
  gc.cars[0]->carname = "AI_Hornet";
  gc.cars[1]->carname = "AI_Kraken";
  gc.cars[2]->carname = "AI_";  // nothing after the prefix: kept as it is
  standings(gc, {40, 30, 20, 10}, {});
  gc.GameOver();
  ASSERT_TRUE(gc.results);
  std::vector<std::string> cars;
  for (const auto& row : gc.results->carsArgs)
    if (!row.isPlayer) cars.push_back(row.carname);
  EXPECT_EQ(cars, (std::vector<std::string>{"Hornet", "Kraken", "AI_"}));
}

TEST_F(RaceTest, CarsThatShareARankAreToldApartByGridOrder) {
  map(0);
  GC_Classics gc;
  field(gc, 3);
  standings(gc, {30, 30, 10, 30}, {});  // rivals 0 and 1 and the player exactly level
  // Ranking during the race lets cars with equal progress share a rank, so three cars stand first
  // here. GameOver then has to separate them, since the results number their rows 1 to 4 without
  // repeats.
  gc.CalcuCarsDisAndRank();
  EXPECT_EQ(gc.cars[0]->rank, 1);
  EXPECT_EQ(gc.cars[1]->rank, 1) << "level cars share the rank while racing";
  EXPECT_EQ(gc.playerAICarControll->rank, 1);
  gc.GameOver();
  const OverArgs& oa = *gc.results;
  std::vector<std::string> order;
  for (const auto& row : oa.carsArgs) order.push_back(row.racername);
  // The player is last in cars, so the tie at 30 puts both level rivals ahead, and Rival2 with 10
  // stays behind.
  EXPECT_EQ(order, (std::vector<std::string>{"Rival0", "Rival1", "You", "Rival2"}));
  for (size_t i = 0; i < oa.carsArgs.size(); ++i) EXPECT_EQ(oa.carsArgs[i].rank, static_cast<int>(i) + 1);
  EXPECT_EQ(oa.rank, 3);
  // The shared rank 1 would have been worth three stars; place 3 after the tie break is worth one.
  EXPECT_EQ(gc.star, 1) << "the stars follow the final place";
}

// time is the gap to the best time, not the length of the race: negative means faster. With no
// best time, besttime is 0 and the gap is the whole time, as in the 95 of the first case.
struct InfoCase {
  bool hasBestTime;
  float besttime, time;
  int star;
  int fristPassAward, record;  // expected
};

class SetInfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(SetInfo, FirstPassOnlyOnAFirstWinRecordOnlyWhenFaster) {
  const InfoCase& c = GetParam();
  OverArgs oa({}, {}, c.star, 0, false, 0, 1, 1);
  // 900 and 180 are the amounts on offer for a first pass and for a record; SetInfo passes each on
  // or leaves it at 0.
  oa.SetInfo(c.hasBestTime, c.besttime, c.time, 900, 180);
  EXPECT_EQ(oa.fristPassAward, c.fristPassAward);
  EXPECT_EQ(oa.record, c.record);
  EXPECT_EQ(oa.hasBestTime, c.hasBestTime);
  EXPECT_FLOAT_EQ(oa.besttime, c.besttime);
  EXPECT_FLOAT_EQ(oa.time, c.time);
  EXPECT_EQ(oa.winorlose, c.star != 0);
}

// The two awards have separate conditions. A first pass needs a star and no earlier best time; a
// record needs an earlier best time and a gap below zero, whatever the stars, so the last case
// pays 180 for a lost race.
INSTANTIATE_TEST_SUITE_P(Cases, SetInfo,
                         ::testing::Values(InfoCase{false, 0, 95, 3, 900, 0},   // first win, no best time yet
                                           InfoCase{true, 100, -5, 3, 0, 180},  // a later, faster win
                                           InfoCase{true, 100, 5, 2, 0, 0},     // a later, slower win
                                           InfoCase{true, 100, 0, 2, 0, 0},     // level with the best
                                           InfoCase{false, 0, 95, 0, 0, 0},     // no star, no first pass
                                           InfoCase{true, 100, -3, 0, 0, 180}));  // faster without a star

TEST_F(RaceTest, AWinPaysForItsStarsAndUnlocksTheNextMapALaterFasterWinIsARecord) {
  Map* m = map(0);
  Map* next = maps->mapList.at(1).get();
  // Locked beforehand, so that the unlocking by GameOver can be seen.
  next->SetLocked(true);
  {
    GC_Classics gc;
    field(gc, 2);
    standings(gc, {20, 10, 40}, {});
    gc.minute = 1;
    gc.second = 35;
    gc.GameOver();
    const OverArgs& oa = *gc.results;
    EXPECT_EQ(oa.star, 3);
    // award is indexed by stars minus one: three stars pay award[2], and the two stars of the
    // second race pay award[1].
    EXPECT_EQ(oa.passAward, m->award[2]);
    EXPECT_EQ(oa.fristPassAward, m->first_price);
    EXPECT_EQ(oa.record, 0);
    EXPECT_FALSE(oa.hasBestTime);
    EXPECT_EQ(oa.currentmapid, m->id);
    EXPECT_FALSE(next->Locked());
    EXPECT_FLOAT_EQ(m->BestTime(), 95.0f);
  }
  // The second race must run on the same map to find the stored 95 s, so the current map is set
  // again whatever the first race left there.
  maps->currentMap = m;
  GC_Classics again;
  field(again, 2);
  standings(again, {20, 40, 30}, {});  // second this time, and faster
  again.minute = 1;
  again.second = 30;
  again.GameOver();
  const OverArgs& oa = *again.results;
  EXPECT_EQ(oa.star, 2);
  EXPECT_EQ(oa.passAward, m->award[1]);
  EXPECT_EQ(oa.fristPassAward, 0);
  EXPECT_EQ(oa.record, m->record);
  EXPECT_TRUE(oa.hasBestTime);
  // The results hold the best time from before this race, 95, and the gap 90 - 95 = -5, although
  // the map itself already stores 90 by now.
  EXPECT_FLOAT_EQ(oa.besttime, 95.0f);
  EXPECT_FLOAT_EQ(oa.time, -5.0f);
  EXPECT_FLOAT_EQ(m->BestTime(), 90.0f);
}

TEST_F(RaceTest, FourthPlaceEarnsNothingButKeepsTheBestTime) {
  Map* m = map(0);
  Map* next = maps->mapList.at(1).get();
  next->SetLocked(true);
  GC_Classics gc;
  field(gc, 4);
  // The player's 20 beats one rival's 10 and trails the other three, which makes fourth of five.
  standings(gc, {50, 40, 30, 10, 20}, {});
  gc.second = 58;
  gc.GameOver();
  const OverArgs& oa = *gc.results;
  EXPECT_EQ(oa.rank, 4);
  EXPECT_EQ(oa.star, 0);
  EXPECT_EQ(oa.passAward, 0);
  EXPECT_EQ(oa.fristPassAward, 0);
  EXPECT_FALSE(oa.winorlose);
  EXPECT_TRUE(next->Locked());
  EXPECT_FLOAT_EQ(m->BestTime(), 58.0f) << "so a later first win no longer earns the first-pass award";
}

TEST_F(RaceTest, AnExamNeverKeepsABestTimeSoEachWinCarriesTheFirstPassAward) {
  Map* exam = map(5);
  ASSERT_TRUE(exam->isexam);
  for (int race = 0; race < 2; ++race) {
    // Both rounds have to race the exam itself, so it is made current again before each controller
    // is built.
    maps->currentMap = exam;
    GC_Exam gc;
    field(gc, 1);
    standings(gc, {10, 20}, {});
    gc.second = 50;
    gc.GameOver();
    const OverArgs& oa = *gc.results;
    EXPECT_TRUE(oa.isExam);
    EXPECT_EQ(oa.star, 3);
    EXPECT_EQ(oa.fristPassAward, exam->first_price) << "race " << race;
    // No best time is stored after the first win, so the second round still meets the first-pass
    // condition and pays first_price again.
    EXPECT_FALSE(oa.hasBestTime);
    EXPECT_EQ(oa.examname, maps->Episodes.at(0)->episode_name);
  }
  EXPECT_FLOAT_EQ(exam->BestTime(), 0.0f);
}

TEST_F(RaceTest, TheRecordCarriesTheRunsRewardMultiple) {
  map(0);
  GameContext::gameContext->gameConfig.rewadMultiple = 2;
  GC_Classics gc;
  field(gc, 1);
  standings(gc, {10, 20}, {});
  gc.GameOver();
  EXPECT_EQ(gc.results->rewadMultiple, 2);
}

TEST_F(RaceTest, AtTheEndThePlayersOwnDriverTakesTheCar) {
  map(0);
  GC_Classics gc;
  field(gc, 1);
  standings(gc, {10, 20}, {});
  Zelk_AICarController& p = *gc.playerAICarControll;
  // Switched off first, so that the check after GameOver proves the driver was switched on there.
  p.setEnabled(false);
  // GameOver hands the waypoint used for ranking to the driver as its next target, so it carries
  // on from the player's place on the track.
  p.nextRankWaypoint = 17;
  gc.GameOver();
  EXPECT_TRUE(p.enabled());
  EXPECT_TRUE(gc.playerCarControll->AIController);
  EXPECT_EQ(p.nextWaypoint, 17);
  EXPECT_FALSE(info().UIGameObject->activeSelf());
}

}  // namespace
}  // namespace racetest
