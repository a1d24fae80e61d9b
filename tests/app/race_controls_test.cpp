// What the player does during a race, end to end on map 0: the two nitro boosts, driving the wrong
// way, the pause screen (resume, restart, leave), and the double-reward offer on the results.
#include "tests/app/race_e2e.h"

namespace race_e2e {
namespace {

const std::string kGreen = "until active " + kInfo + " true within 30\n";

// The small boost empties the gauge; hard steering drifts and fills it again, enough for another.
TEST(RaceControls, DriftingFillsTheGaugeForTheSmallBoost) {
  RaceRun r = race(0,
                   kGreen +
                       "expect state imgFuel Image.fillAmount = 1\n"
                       "tap btnFullG\n"
                       "expect state imgFuel Image.fillAmount < 1\n"
                       "until state imgFuel Image.fillAmount <= 0 within 30\n"
                       "tilt 1\n"
                       "until state Sparrow Zelk_CarControllerV3.driftingNow = true within 10\n"
                       "until state imgFuel Image.fillAmount >= 0.3 within 5\n"
                       "tilt 0\n"
                       "tap btnFullG\n"
                       "frames 10\n"
                       "expect state imgFuel Image.fillAmount < 0.3\n",
                   {false, {"--time-step", "0.02"}, {}});
  EXPECT_EQ(r.status, 0) << r.failures();
}

// Each big boost spends one stored charge and shows what is left; none is spent while a boost runs
// or when none is stored, and then the button opens the nitro page instead.
TEST(RaceControls, TheBigBoostSpendsOneStoredChargeAtATime) {
  RaceRun r = race(0,
                   kGreen +
                       "expect text txtNos \"X3\"\n"
                       "tap btnUseFull\n"
                       "expect text txtNos \"X2\"\n"
                       "expect pref STR_NOS 2\n"
                       "seconds 4\n"
                       "expect state imgNostime Image.fillAmount < 0.6\n"
                       "tap btnUseFull\n"
                       "expect text txtNos \"X2\"\n"
                       "expect pref STR_NOS 2\n"
                       "until state imgNostime Image.fillAmount = 1 within 5\n"
                       "tap btnUseFull\n"
                       "expect text txtNos \"X1\"\n"
                       "seconds 8.2\n"
                       "tap btnUseFull\n"
                       "expect text txtNos \"X0\"\n"
                       "expect pref STR_NOS 0\n"
                       "seconds 8.2\n"
                       "expect state imgNostime Image.fillAmount <= 0\n"
                       "tap btnUseFull\n"
                       "expect active RaceCanvas/PauseView/UI true\n"
                       "expect pref STR_NOS 0\n"
                       "expect text txtNos \"X0\"\n"
                       // Resuming from the nitro page counts down as from the pause page.
                       "tap btnNosResume\n"
                       "until active RaceCanvas/PauseView/UI false within 2\n"
                       "expect active " +
                       kInfo + " true\n",
                   {true, {"--time-step", "0.02"}, {}});
  ASSERT_EQ(r.status, 0) << r.failures();
  EXPECT_EQ(storedInt(r.prefs(), "STR_USEDNOS", 0), 3);
}

// Turned round on the grid, the car drives the wrong way: the sign blinks, and two seconds later the
// car is put back on the ranking line at the waypoint it last passed, facing the right way.
TEST(RaceControls, TheWrongWaySignShowsAndTheResetPutsTheCarBackOnTheLine) {
  const RaceOptions driven{false, {"--time-step", "0.02"}, {}};
  const std::string turned =
      "until active GridCamera/Camera/1 true within 30\n"
      "turn Sparrow 180\n" +
      kGreen + "until active " + kInfo + "/imgNixing true within 12\n";
  RaceRun first =
      race(0, turned + "expect state Sparrow Zelk_AICarController.currentRankWaypoint >= 0\n", driven);
  ASSERT_EQ(first.status, 0) << first.failures();
  const std::string waypoint = "Level0/RankWaypoints/" + std::to_string(first.saw(5).get<int>());

  RaceRun r = race(0,
                   turned + "expect distance Sparrow " + waypoint +
                       " > 5\n"
                       "until distance Sparrow " +
                       waypoint +
                       " < 0.5 within 6\n"
                       "seconds 0.6\n"
                       "expect active " +
                       kInfo +
                       "/imgNixing false\n"
                       "until state Sparrow Zelk_AICarController.pointNum >= 3 within 20\n"
                       "expect active " +
                       kInfo + "/imgNixing false\n",
                   driven);
  EXPECT_EQ(r.status, 0) << r.failures();
  const long long reset = r.waited(6);
  EXPECT_GE(reset, 99) << "the reset comes two seconds after the sign (calls every second frame)";
}

// Pause stops the clock; resume counts 3-2-1 and races on; restart races the map again; the menu
// button leaves for the menu scene.
TEST(RaceControls, PauseResumeRestartAndLeave) {
  RaceRun r = race(0,
                   kGreen +
                       "seconds 3.1\n"
                       "tap btnPause\n"
                       "expect active RaceCanvas/PauseView/UI true\n"
                       "expect active " +
                       kInfo +
                       " false\n"
                       "expect text txtSecond \"03:\"\n"
                       "seconds 5\n"
                       "expect text txtSecond \"03:\"\n"
                       "tap btnResume\n"
                       "expect active PauseAni true\n"
                       "until active PauseAni false within 1.5\n"
                       "expect active " +
                       kInfo +
                       " true\n"
                       "expect active RaceCanvas/PauseView/UI false\n"
                       "until text txtSecond \"05:\" within 2.1\n"
                       "tap btnPause\n"
                       "tap btnRestart\n"
                       "until exists RaceCanvas/UIStart true within 3\n"
                       "expect text txtSecond \"00:\"\n" +
                       kGreen +
                       "expect pref STR_PLAYNUM 2\n"
                       "tap btnPause\n"
                       "tap btnMenu\n"
                       "until scene Garage within 3\n"
                       "until active MenuCanvas/CarsView/UI true within 2\n",
                   {true, {"--time-step", "0.02"}, {}});
  ASSERT_EQ(r.status, 0) << r.failures();
  std::vector<std::string> scenes;
  for (const json& e : r.of("scene")) scenes.push_back(e["name"]);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Garage", "1", "1", "Garage"}))
      << "the restart loads the race again";
  EXPECT_TRUE(r.outcome().is_null()) << "neither race ended";
}

// Map 1 races the second layout of scene "1", the one map 0 races the first of: a restart keeps the
// map, its layout and its mode (the time limit's target stays up).
TEST(RaceControls, ARestartRacesTheSameMapAgain) {
  const std::string target = targetText(mapTable()[1]["passtimer"].get<double>());
  RaceRun r = race(1,
                   kGreen + "expect text txtOneStar \"" + target +
                       "\"\n"
                       "seconds 1\n"
                       "tap btnPause\n"
                       "tap btnRestart\n"
                       "until active " +
                       kInfo + " false within 1\n" + kGreen +
                       "expect active txtOneStar true\n"
                       "expect text txtOneStar \"" +
                       target +
                       "\"\n"
                       "until active " +
                       kResults + " true within 400\n",
                   {true, {"--test-mode", "--time-step", "0.04"}, {}});
  ASSERT_EQ(r.status, 0) << r.failures();
  EXPECT_EQ(r.outcome()["map"], 1);
  EXPECT_EQ(r.outcome()["mode"], "LimitTime");
}

// The double-reward offer pays the race's coins once more, once.
TEST(RaceControls, TheDoubleRewardOfferDoublesTheCoinsOnce) {
  const std::string offer = kResults + "/Reward/TanKuang";
  RaceRun r = race(0, "until active " + offer + " true within 305\n", {true, {"--time-step", "0.04"}, {}});
  ASSERT_TRUE(r.outcome().is_object()) << r.failures();
  const int paid = r.outcome()["coins"], before = freshCoins() + paid;
  ASSERT_GT(paid, 0) << "a won race to double";

  r = race(0,
           "until active " + offer +
               " true within 305\n"
               "tap " +
               offer +
               "/btnGet\n"
               "frames 5\n"
               "expect pref STR_COINS " +
               std::to_string(before + paid) +
               "\n"
               "expect exists " +
               kResults +
               "/Reward false\n"
               // The same answer again pays nothing.
               "android AndroidMsgReceiver GetAndroidMsg \"RewardFreeCoins\"\n"
               "frames 5\n"
               "expect pref STR_COINS " +
               std::to_string(before + paid) + "\n",
           {true, {"--time-step", "0.04"}, {}});
  ASSERT_EQ(r.status, 0) << r.failures();
  EXPECT_EQ(storedInt(r.prefs(), "STR_GETCOINS", 0), 2 * paid);
}

}  // namespace
}  // namespace race_e2e
