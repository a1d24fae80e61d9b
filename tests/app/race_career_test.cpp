// Career races end to end, one map of each mode, from the menu scene's loading screen to the results
// and back: what the player sees at each stage, what is paid and what is stored.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/app/race_e2e.h"

namespace race_e2e {
namespace {

// A run of the map to its results and nothing else: the outcome a second, watched run must repeat.
json outcomeOf(int mapId, const RaceOptions& o = {}) {
  RaceRun r = race(mapId, "until active " + kResults + " true within 400\n", o);
  EXPECT_EQ(r.status, 0) << r.failures();
  return r.outcome();
}

TEST(RaceCareer, AClassicRaceFromAFreshStoreRunsFromTheLoadingScreenToTheMenu) {
  const json map = mapTable()[0];
  const RaceOptions fast{true, {"--time-step", "0.04"}, {}};
  const json first = outcomeOf(0, fast);
  ASSERT_TRUE(first.is_object()) << "the race did not end";
  const int rank = first["rank"], star = rank >= 1 && rank <= 3 ? 4 - rank : 0;
  const int first_price = map["first_price"], award = star > 0 ? map["price"][star - 1].get<int>() : 0;
  const int paid = star > 0 ? first_price + award : 0;
  const std::string laps = std::to_string(map["lap"].get<int>());
  std::string player;
  for (const json& c : first["cars"])
    if (c["player"].get<bool>()) player = c["time"];

  std::string s =
      // The menu's loading screen takes the race scene in.
      "expect scene Garage\n"
      "expect active LoadCanvas/LoadImg true\n"
      "until scene 1 within 20\n"
      // The fly-over with the map card, the HUD still away.
      "expect exists CameraLookScene true\n"
      "expect active RaceCanvas/UIStart true\n"
      "expect active " +
      kInfo +
      " false\n"
      // The countdown over the grid, one number at a time; the fly-over camera is gone.
      "until active GridCamera/Camera/3 true within 10\n"
      "expect exists CameraLookScene false\n"
      "expect active GridCamera/Camera/2 false\n"
      "until active GridCamera/Camera/2 true within 2.5\n"
      "expect active GridCamera/Camera/3 false\n"
      "until active GridCamera/Camera/1 true within 2.5\n"
      "expect active GridCamera/Camera/2 false\n"
      // GO: the cars go, the HUD shows lap 1 of the map's laps, the sweep and the panel go.
      "until active " +
      kInfo +
      " true within 2.5\n"
      "expect text " +
      kInfo +
      "/LapBox/txtLap \"1\"\n"
      "expect text " +
      kInfo + "/LapBox/txtLapNum \"/" + laps +
      "\"\n"
      "expect state Sparrow Zelk_CarControllerV3.AIController = true\n"
      "until exists GridCamera false within 1\n"
      "until exists RaceCanvas/UIStart false within 1\n"
      // The laps, then the results.
      "until text " +
      kInfo + "/LapBox/txtLap \"" + laps +
      "\" within 300\n"
      "until active " +
      kResults +
      " true within 300\n"
      "expect active " +
      kInfo +
      " false\n"
      "expect text " +
      kResults + "/txtRank \"" + std::to_string(rank) +
      "\"\n"
      "expect text " +
      kResults + "/txtTime \"" + player +
      "\"\n"
      "expect text " +
      kResults + "/overLapInfoPos/txtToatl \"Total   " + player +
      "\"\n"
      "seconds 1.5\n";
  for (int i = 0; i < 3; ++i)
    s += "expect active " + kResults + "/Star" + std::to_string(i) + (i < star ? " true\n" : " false\n");
  if (star > 0) {
    s += "until active " + kResults +
         "/Prize/AllRecond true within 2\n"
         "expect text " +
         kResults + "/Prize/FirstPassPrize/Amount \"" + std::to_string(first_price) +
         "\"\n"
         "expect text " +
         kResults + "/Prize/StarPrize/Amount \"" + std::to_string(award) +
         "\"\n"
         "expect active " +
         kResults +
         "/Prize/RecondPrize false\n"
         "expect text " +
         kResults + "/Prize/AllRecond/Amount \"" + std::to_string(paid) +
         "\"\n"
         "expect pref STR_MAPLOCKED1 false\n"
         "expect pref STR_STAR0 " +
         std::to_string(star) + "\n";
  }
  s += "expect pref STR_COINS " + std::to_string(freshCoins() + paid) +
       "\n"
       // The race is over once: the cars drive on, nothing ends it again or pays again.
       "seconds 20\n"
       "expect active " +
       kResults +
       " true\n"
       "expect pref STR_COINS " +
       std::to_string(freshCoins() + paid) +
       "\n"
       // Home: the double-reward offer of a win is declined, and the menu scene opens on the level map.
       + (star > 0 ? "until active " + kResults +
                         "/Reward/TanKuang true within 3\n"
                         "tap " +
                         kResults +
                         "/Reward/TanKuang/btnCanel\n"
                         "expect exists " +
                         kResults + "/Reward false\n"
                   : "") +
       "until active " + kResults +
       "/bottom/btnContinue true within 3\n"
       "tap " +
       kResults +
       "/bottom/btnContinue\n"
       "until scene Garage within 2\n"
       "until active MenuCanvas/MapView/UI true within 2\n";

  RaceRun r = race(0, s, fast);
  ASSERT_EQ(r.status, 0) << r.failures();
  json oc = r.outcome(), same = first;
  oc.erase("frame");  // printed at the end of the run
  same.erase("frame");
  EXPECT_EQ(oc, same) << "watching the race does not change it";
  EXPECT_EQ(oc["mode"], "Classics");
  EXPECT_EQ(oc["star"], star);
  ASSERT_EQ(oc["laps"].size(), map["lap"].get<size_t>()) << "one lap record per lap";
  EXPECT_EQ(oc["coins"], paid);
  EXPECT_EQ(oc["awards"]["firstPass"], star > 0 ? first_price : 0)
      << "a first win on a map with no best time";
  EXPECT_EQ(oc["awards"]["record"], 0);
  const json prefs = r.prefs();
  EXPECT_EQ(storedInt(prefs, "STR_GETCOINS", 0), paid);
  EXPECT_EQ(storedInt(prefs, "STR_PLAYNUM", 0), 1) << "one race started";
  if (star == 0) {
    EXPECT_NE(prefs.value("STR_MAPLOCKED1", "true"), "false") << "no star, no unlock";
  }
}

// Race Again on a won map: the same map from its grid; the first-pass award is not paid twice, the
// record award only for a time under the best, and the best time is the better of the two.
TEST(RaceCareer, RacingAWonMapAgainPaysNoFirstPassAwardAndTheRecordOnlyWhenFaster) {
  const json map = mapTable()[0];
  const std::string offer = kResults + "/Reward/TanKuang";
  RaceRun r = race(0,
                   "until active " + offer +
                       " true within 300\n"
                       "tap " +
                       offer +
                       "/btnCanel\n"
                       "until active " +
                       kResults +
                       "/bottom/btnRunAgain true within 3\n"
                       "tap " +
                       kResults +
                       "/bottom/btnRunAgain\n"
                       "until active " +
                       kInfo +
                       " true within 30\n"
                       "expect pref STR_PLAYNUM 2\n"
                       "until active " +
                       kResults + " true within 300\n",
                   {true, {"--time-step", "0.04"}, {}});
  ASSERT_EQ(r.status, 0) << r.failures();
  const json oc = r.outcome();  // the second race
  ASSERT_TRUE(oc.is_object());
  ASSERT_TRUE(oc.contains("previousBest")) << "the first race left a best time";
  const double best = oc["previousBest"], time = oc["time"];
  EXPECT_EQ(oc["awards"]["firstPass"], 0);
  EXPECT_EQ(oc["awards"]["record"], time < best ? map["record"].get<int>() : 0)
      << time << " against " << best;
  EXPECT_NEAR(r.prefs()["STR_BESTTIME0"].get<double>(), std::min(time, best), 0.001);
  EXPECT_EQ(storedInt(r.prefs(), "STR_COINS", 0) - freshCoins(), storedInt(r.prefs(), "STR_GETCOINS", 0))
      << "both races paid, nothing else";
}

// The time limit grades the race time against the map's target: 3 stars up to it, 2 up to 15 s
// over, 1 up to 30 s over, none beyond (just past each boundary: tests/game/race/stars_test.cpp).
// The script sets the race clock in the frame before the line so the race ends exactly on the
// boundary (one step of 0.02 s follows the setting).
TEST(RaceCareer, TheTimeLimitGradesAtItsBoundaries) {
  const json map = mapTable()[1];
  const double target = map["passtimer"];
  const RaceOptions o{true, {"--test-mode", "--time-step", "0.02"}, {}};
  const std::string green = "until active " + kInfo + " true within 30\n";
  RaceRun measure = race(1,
                         green + "expect text txtOneStar \"" + targetText(target) + "\"\nuntil active " +
                             kInfo + " false within 400\n",
                         o);
  ASSERT_EQ(measure.status, 0) << measure.failures();
  ASSERT_TRUE(measure.outcome().is_object());
  ASSERT_EQ(measure.outcome()["mode"], "LimitTime");
  const long long toLine = measure.of("expect").back()["frames"];  // frames from the green light to the end
  // The autopilot's own time is graded by the same rule.
  const double d = measure.outcome()["time"].get<double>() - target;
  EXPECT_EQ(measure.outcome()["star"], d <= 0 ? 3 : d <= 15 ? 2 : d <= 30 ? 1 : 0) << d << " s over";

  struct Case {
    double over;
    int stars;
  };
  for (const Case c : {Case{0, 3}, Case{15, 2}, Case{30, 1}}) {
    const double time = target + c.over;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%.2f", time - 0.02);
    RaceRun r = race(1,
                     green + "frames " + std::to_string(toLine - 1) + "\nexpect active " + kInfo +
                         " true\nclock " + clock + "\nframes 1\nexpect active " + kInfo + " false\n",
                     o);
    ASSERT_EQ(r.status, 0) << c.over << ": " << r.failures();
    const json oc = r.outcome();
    ASSERT_TRUE(oc.is_object()) << c.over;
    EXPECT_DOUBLE_EQ(oc["time"].get<double>(), std::round(time * 1000) / 1000) << c.over;
    EXPECT_EQ(oc["star"], c.stars) << c.over << " s over the target";
    EXPECT_EQ(oc["awards"]["stars"], c.stars > 0 ? map["price"][c.stars - 1].get<int>() : 0) << c.over;
  }
}

// Elimination: every 15 s of race clock the last car is out; the countdown box counts down, the
// warning counts 5 to 1 over the last five seconds, the notice names the car, the count drops.
TEST(RaceCareer, TheEliminationKnocksOutTheLastCarEveryFifteenSeconds) {
  const json map = mapTable()[3];
  const int cars = static_cast<int>(map["aiInfoId"].size()) + 1;
  std::string s = "until active " + kInfo +
                  " true within 30\n"
                  "expect text txtNexteltminationTime \"15\"\n"
                  "expect text txtCarsNum \"/" +
                  std::to_string(cars) + "\"\n";
  for (int out = 1; out <= 2; ++out) {
    s += "until text txtNexteltminationTime \"14\" within 1.1\n"
         "expect active txtPlayerOutTime false\n"
         "until active txtPlayerOutTime true within 9.1\n"
         "expect text txtPlayerOutTime \"5\"\n";
    for (int n = 4; n >= 1; --n)
      s += "until text txtPlayerOutTime \"" + std::to_string(n) + "\" within 1.1\n";
    s += "until active txtOut true within 1.1\n"
         "expect contains txtOut \"  OUT\"\n"
         "expect text txtCarsNum \"/" +
         std::to_string(cars - out) +
         "\"\n"
         "until active txtOut false within 1.1\n";
  }
  s += "until active " + kResults + " true within 300\n";
  RaceRun r = race(3, s, {true, {"--test-mode", "--time-step", "0.02"}, {}});
  ASSERT_EQ(r.status, 0) << r.failures();
  const json oc = r.outcome();
  ASSERT_TRUE(oc.is_object());
  EXPECT_EQ(oc["mode"], "WeedOut");
  ASSERT_EQ(oc["cars"].size(), static_cast<size_t>(cars)) << "the knocked-out cars keep their rows";
  int outRows = 0;
  for (const json& c : oc["cars"]) {
    const bool out = c["laps"].get<int>() < map["lap"].get<int>();
    EXPECT_EQ(c["time"] == "OUT", out) << c.dump() << ": a car short of the laps reads OUT";
    outRows += out;
    if (c["player"].get<bool>() && out) {
      EXPECT_EQ(oc["star"], 0) << "a knocked-out player earns nothing";
    }
  }
  EXPECT_GE(outRows, 2) << "two knock-outs at least";
}

// The exam pays stars only for a win, and a won exam opens every map of its episode.
TEST(RaceCareer, TheExamPaysOnlyAWinAndAWonExamOpensItsEpisode) {
  const json map = mapTable()[5];
  ASSERT_TRUE(map["isexam"].get<bool>());
  const int episode = map["episodeid"];
  std::vector<int> episodeMaps;
  for (size_t i = 0; i < mapTable().size(); ++i)
    if (mapTable()[i]["episodeid"] == episode) episodeMaps.push_back(static_cast<int>(i));
  struct Case {
    const char* what;
    int car;  // the garage's newest unlocked car is the one raced
  };
  std::vector<bool> wins;
  for (const Case c : {Case{"the first car", 0}, Case{"the top car", 9}}) {
    RaceOptions o{true, {"--time-step", "0.04"}, [&](tx::PrefStore& p) {
                    p.setString("STR_MAPLOCKED5", "false");  // the exam is open, the rest of the episode not
                    p.setString("C.active" + std::to_string(c.car), "false");
                  }};
    // Continue from the results: the menu's level map.
    RaceRun r = race(5,
                     "until active " + kResults +
                         " true within 400\n"
                         "until active " +
                         kResults +
                         "/bottom/btnContinue true within 5\n"
                         "tap " +
                         kResults +
                         "/bottom/btnContinue\n"
                         "until scene Garage within 2\n",
                     o);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.failures();
    const json oc = r.outcome();
    ASSERT_TRUE(oc.is_object()) << c.what;
    EXPECT_EQ(oc["mode"], "Exam");
    EXPECT_TRUE(oc["exam"].get<bool>());
    const bool won = oc["rank"] == 1;
    wins.push_back(won);
    EXPECT_EQ(oc["star"], won ? 3 : 0) << c.what << ", rank " << oc["rank"];
    EXPECT_EQ(oc["won"], won);
    const json prefs = r.prefs();
    for (int m : episodeMaps)
      EXPECT_EQ(prefs.value("STR_MAPLOCKED" + std::to_string(m), "true") == "false", won || m == 5 || m == 0)
          << c.what << ": map " << m << (won ? " opened by the won exam" : " stays locked after a lost exam");
    EXPECT_FALSE(prefs.contains("STR_BESTTIME5")) << "an exam keeps no best time";
  }
  EXPECT_EQ(wins, (std::vector<bool>{false, true})) << "the first car loses the exam, the top car wins it";
}

}  // namespace
}  // namespace race_e2e
