// The race clock and its labels, the wrong-way watch, and GameMgr's race operations.
#include <limits>

#include "engine/core/Log.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/vehicles/RankWaypointsContainer.h"
#include "tests/game/race/race_fixture.h"

namespace racetest {
namespace {

TEST_F(RaceTest, ClockLabelsReadMinutesSecondsAndHundredths) {
  map(0);
  GC_Classics gc;
  field(gc, 0);
  // Steps of 0.11 s refresh the fraction label at every step; 545 of them are 59.95 s.
  delta(0.11f);
  for (int i = 0; i < 545; ++i) gc.CalculateAndUpdateTime();
  EXPECT_EQ(gc.minute, 0);
  EXPECT_EQ(gc.second, 59);
  EXPECT_EQ(text(info().txtSecond), "59:");
  EXPECT_EQ(text(info().txtMilliSecond), "95");
  EXPECT_EQ(text(info().txtMinute), "") << "the minute label waits for a whole minute";

  // 59.95 + 0.11 passes the minute, so the seconds carry over, the minute label gets its first
  // text and 0.06 s is left as the fraction.
  gc.CalculateAndUpdateTime();  // 60.06 s
  EXPECT_EQ(gc.minute, 1);
  EXPECT_EQ(gc.second, 0);
  EXPECT_EQ(text(info().txtMinute), "01:");
  EXPECT_EQ(text(info().txtSecond), "00:");
  EXPECT_EQ(text(info().txtMilliSecond), "06");
}

TEST_F(RaceTest, TheHundredthsNeverReadAHundred) {
  map(0);
  GC_Classics gc;
  field(gc, 0);
  // Rounding 0.999 s to hundredths would give 100, a third digit; the label has to cut it to 99.
  delta(0.999f);  // just short of the first whole second
  gc.CalculateAndUpdateTime();
  EXPECT_EQ(gc.second, 0);
  EXPECT_EQ(text(info().txtMilliSecond), "99");

  // Set from outside (the script's clock), all three labels follow at once, the same way.
  gc.minute = 2;
  gc.second = 9;
  gc.millisecond = 0.998f;
  // ShowClock writes the labels from the fields without advancing time.
  gc.ShowClock();
  EXPECT_EQ(text(info().txtMinute), "02:");
  EXPECT_EQ(text(info().txtSecond), "09:");
  EXPECT_EQ(text(info().txtMilliSecond), "99");
}

TEST_F(RaceTest, SpeedLabelShowsOneAndAHalfTimesTheSpeed) {
  map(0);
  GC_Classics gc;
  field(gc, 0);
  delta(0.11f);
  for (float speed : {100.0f, 0.0f, 6.0f}) {
    gc.playerCarControll->CurrentSpeed = speed;
    gc.CalculateAndUpdateTime();
    EXPECT_EQ(text(info().txtCurrentSpeed), tx::text::number(speed * 1.5f, "000")) << speed;
  }
  // Checked against a literal (100 x 1.5 = 150), because the loop above builds its expected text
  // with a formatter of its own.
  gc.playerCarControll->CurrentSpeed = 100.0f;
  gc.CalculateAndUpdateTime();
  EXPECT_EQ(text(info().txtCurrentSpeed), "150");
}

// Sets up a car that is heading exactly the wrong way, 180 degrees off the track. Steps of 0.25 s
// add up without rounding error, so the tests can count calls to CheckDir: eight of them make 2 s.
class WrongWay : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    map(0);
    gc = std::make_unique<GC_Classics>();
    field(*gc, 0);
    // The player's car faces +z; the track runs towards -z.
    tx::SceneObject* line = tx::engine().activeScene()->createObject("RankWaypoints");
    auto* rank = line->addComponent<RankWaypointsContainer>();
    for (int i = 0; i < 2; ++i) {
      tx::SceneObject* w = line->createChild(std::to_string(i));
      // The waypoints lie at z -100 and -110 and are turned to face -z, far enough from the grid
      // for atWaypoint to tell a car that was put back from one that was not.
      w->transform().setPosition({0, 0.5f, -100.0f - 10.0f * static_cast<float>(i)});
      w->transform().setRotation(tx::Quat::euler(0, 180, 0));
      rank->waypoints.emplace_back(w);
    }
    Zelk_AICarController& p = *gc->playerAICarControll;
    p.rankWaypointsContainer = rank;
    p.currentRankWaypoint = 0;
    // The track's direction at the car, which CheckDir compares with the way the car faces. The
    // tests change this vector instead of turning the car.
    p.currentDir = {0, 0, -10};
    delta(0.25f);
  }
  bool atWaypoint() const {
    return tx::Vec3::distance(gc->playerCarControll->transform().position(), {0, 0.5f, -100.0f}) < 0.5f;
  }
  std::unique_ptr<GC_Classics> gc;
};

TEST_F(WrongWay, WarnsAfterTwoSecondsAndPutsTheCarBackTwoSecondsLater) {
  for (int i = 0; i < 7; ++i) gc->CheckDir();
  EXPECT_FALSE(gc->nixing);
  EXPECT_FLOAT_EQ(gc->checkDirTime, 1.75f);
  // The eighth call reaches 2 s, which is enough to raise the warning. The same call already
  // counts its 0.25 s on the second timer, and the first timer starts over.
  gc->CheckDir();  // 2 s
  EXPECT_TRUE(gc->nixing);
  EXPECT_FLOAT_EQ(gc->checkDirTime, 0.0f);
  EXPECT_FLOAT_EQ(gc->nixingTimer, 0.25f);
  // Seven more calls bring the second timer to exactly 2 s. Unlike the first limit, this one has
  // to be exceeded, so the car is moved by the next call, at 2.25 s.
  for (int i = 0; i < 7; ++i) gc->CheckDir();
  EXPECT_FLOAT_EQ(gc->nixingTimer, 2.0f);
  EXPECT_TRUE(gc->nixing) << "not yet more than 2 s";
  EXPECT_FALSE(atWaypoint());
  gc->CheckDir();
  EXPECT_FALSE(gc->nixing);
  EXPECT_FLOAT_EQ(gc->nixingTimer, 0.0f);
  EXPECT_FLOAT_EQ(gc->checkDirTime, 0.0f);
  EXPECT_TRUE(atWaypoint()) << "put back at the last ranking waypoint passed";
}

TEST_F(WrongWay, TurningBackClearsTheWarningAndBothTimers) {
  // Eight calls raise the warning and two more run the second timer up to 0.75 s, so there is
  // something to clear.
  for (int i = 0; i < 10; ++i) gc->CheckDir();
  ASSERT_TRUE(gc->nixing);
  ASSERT_GT(gc->nixingTimer, 0.0f);
  gc->playerAICarControll->currentDir = {0, 0, 10};  // the car now faces the track's way
  // A single step in the right direction is enough; the timers drop to zero at once instead of
  // running down.
  gc->CheckDir();
  EXPECT_FALSE(gc->nixing);
  EXPECT_FLOAT_EQ(gc->nixingTimer, 0.0f);
  EXPECT_FLOAT_EQ(gc->checkDirTime, 0.0f);
  EXPECT_FALSE(atWaypoint());
}

TEST_F(WrongWay, AnAngleOf130DegreesIsStillTheRightWay) {
  Zelk_AICarController& p = *gc->playerAICarControll;
  // The car faces +z, so the yaw given here is the angle between car and track.
  p.currentDir = tx::Quat::euler(0, 130, 0) * tx::Vec3::forward() * 10.0f;
  // Twenty calls are 5 s, well past the 2 s limit, so an angle of 130 degrees does not count
  // towards the warning at all. At 131 degrees the usual eight calls raise it.
  for (int i = 0; i < 20; ++i) gc->CheckDir();
  EXPECT_FALSE(gc->nixing);
  p.currentDir = tx::Quat::euler(0, 131, 0) * tx::Vec3::forward() * 10.0f;
  for (int i = 0; i < 8; ++i) gc->CheckDir();
  EXPECT_TRUE(gc->nixing);
}

TEST_F(RaceTest, PausingHidesTheInfoOverlayAndStopsTheClockResumingRestoresBoth) {
  GameMgr& mgr = *GameMgr::Instance;
  // The argument reads the other way round from the method's name: false stops the race and true
  // lets it run.
  mgr.GamePause(false);
  EXPECT_EQ(tx::clock().timeScale, 0.0f);
  EXPECT_FALSE(info().UIGameObject->activeSelf());
  mgr.GamePause(true);
  EXPECT_EQ(tx::clock().timeScale, 1.0f);
  EXPECT_TRUE(info().UIGameObject->activeSelf());
}

TEST_F(RaceTest, SetControllTogglesTheSchemeForThisRaceOnly) {
  GameMgr& mgr = *GameMgr::Instance;
  SetManager::Instance->SetControlType(1);
  // Both starting values are tried, because one of them equals the saved setting and could hide a
  // call that reads the setting instead of toggling.
  for (int start : {0, 1}) {
    mgr.inputControll = start;
    mgr.SetControll();
    EXPECT_EQ(mgr.inputControll, 1 - start);
    mgr.SetControll();
    EXPECT_EQ(mgr.inputControll, start) << "twice is where it began";
  }
  EXPECT_EQ(SetManager::Instance->ControlType(), 1) << "the saved setting is not touched";
}

TEST_F(RaceTest, TheFirstRaceOfARunAndEveryThirdAfterItOpenTheGift) {
  GameMgr& mgr = *GameMgr::Instance;
  SetManager::Instance->SetControlType(1);
  std::vector<BackPanel> seen;
  for (int race = 0; race < 7; ++race) {
    // Put back before each start, so a Gift seen after GameStart was set by that very call and not
    // left from an earlier race.
    GameMgr::bp = BackPanel::Cars;  // as the race set-up leaves it
    mgr.GameStart();
    seen.push_back(GameMgr::bp);
  }
  using B = BackPanel;
  // Races 0, 3 and 6 open the gift, which are the starts where the count of earlier races divides
  // by three.
  EXPECT_EQ(seen, (std::vector<B>{B::Gift, B::Cars, B::Cars, B::Gift, B::Cars, B::Cars, B::Gift}));
  EXPECT_EQ(mgr.playnum, 7);
  EXPECT_EQ(mgr.inputControll, 1) << "the green light takes the saved scheme";
}

// Counters the race adds to stop at their largest value instead of wrapping to a negative one.
TEST_F(RaceTest, TheRaceCountersStopAtTheirLargestValue) {
  constexpr int kTop = std::numeric_limits<int>::max();
  map(0);
  GC_Classics gc;
  field(gc, 0);
  GameMgr& mgr = *GameMgr::Instance;
  mgr.playnum = kTop;
  mgr.GameStart();
  EXPECT_EQ(mgr.playnum, kTop) << "races started in this run";

  gc.collisionNum = kTop;
  gc.CountCollision();
  EXPECT_EQ(gc.collisionNum, kTop) << "crashes in the lap";

  // Gives the player a charge to fire, so that the use below reaches the counter.
  PlayerManager::Instance->AddNos(1);
  gc.useNosNum = kTop;
  gc.UseFullInGame(true);
  EXPECT_EQ(gc.useNosNum, kTop) << "charges fired in the lap";

  // 59.99 s plus 0.02 s carries into a minute that is already at its limit. The seconds still roll
  // over to 0 while the minute stays put.
  gc.minute = kTop;
  gc.second = 59;
  gc.millisecond = 0.99f;
  delta(0.02f);
  gc.CalculateAndUpdateTime();
  EXPECT_EQ(gc.minute, kTop) << "minutes of race clock";
  EXPECT_EQ(gc.second, 0);
}

TEST_F(RaceTest, TheGreenLightStartsTheControllerAndTheStepsRunOnlyThen) {
  map(0);
  auto gc = std::make_shared<GC_Classics>();
  field(*gc, 1);
  GameMgr& mgr = *GameMgr::Instance;
  // The manager drives the controller: GameStart sets it going and GameUpdate passes on each
  // frame.
  mgr.gameControll = gc;
  delta(0.5f);
  mgr.GameUpdate();
  EXPECT_FLOAT_EQ(gc->time, 0.0f) << "nothing before the green light";
  EXPECT_FLOAT_EQ(gc->millisecond, 0.0f);
  mgr.GameStart();
  EXPECT_TRUE(gc->start);
  delta(0.5f);
  mgr.GameUpdate();
  mgr.GameUpdate();
  mgr.GameUpdate();
  // time holds the whole 1.5 s, while second and millisecond hold it split up. Despite its name,
  // millisecond is a fraction of a second, here 0.5.
  EXPECT_FLOAT_EQ(gc->time, 1.5f);
  EXPECT_EQ(gc->second, 1);
  EXPECT_FLOAT_EQ(gc->millisecond, 0.5f);
  for (auto& c : gc->cars) EXPECT_TRUE(c->starttime);
  EXPECT_FALSE(gc->playerAICarControll->enabled()) << "the player drives";
  EXPECT_TRUE(gc->playerCarControll->enabled());
  // Clears the manager's pointer before the test's own goes out of scope, so that the controller
  // does not outlive the test.
  mgr.gameControll.reset();
}

TEST_F(RaceTest, AutopilotKeepsThePlayersOwnDriverOn) {
  map(0);
  // Has to be set before GameStart, which decides there whether the player's AI driver stays on.
  GameContext::gameContext->gameConfig.autopilot = true;
  auto gc = std::make_shared<GC_Classics>();
  field(*gc, 0);
  GameMgr::Instance->gameControll = gc;
  GameMgr::Instance->GameStart();
  EXPECT_TRUE(gc->playerAICarControll->enabled());
  EXPECT_TRUE(gc->playerCarControll->AIController);
  GameContext::gameContext->gameConfig.Reset();
  EXPECT_TRUE(GameContext::gameContext->gameConfig.autopilot) << "a run option survives the menu's reset";
  GameMgr::Instance->gameControll.reset();
}

TEST_F(RaceTest, ASecondGameOverIsIgnored) {
  Map* m = map(0);
  GC_Classics gc;
  field(gc, 2);
  gc.playerAICarControll->pointNum = 50;  // in the lead
  // 1:30 on the clock is the 90 s expected as total and best time.
  gc.minute = 1;
  gc.second = 30;
  gc.GameOver();
  ASSERT_TRUE(gc.over);
  ASSERT_TRUE(gc.results);
  const float best = m->BestTime();
  EXPECT_FLOAT_EQ(best, 90.0f);
  const int stars = gc.results->star;
  // Ten seconds would beat the saved 90, so a second GameOver that was not ignored would change
  // the best time.
  gc.minute = 0;
  gc.second = 10;
  gc.GameOver();
  EXPECT_FLOAT_EQ(gc.alltime, 90.0f);
  EXPECT_FLOAT_EQ(m->BestTime(), best);
  EXPECT_EQ(gc.results->star, stars);
  EXPECT_FALSE(gc.start);
  EXPECT_FALSE(GamePlay::Instance->enabled()) << "the race root stops forwarding";
}

}  // namespace
}  // namespace racetest
