// `tarvix --race MAPID [--autopilot]`: the map made current from the menu scene, its race scene
// loaded through the loading screen, and the race's outcome as one JSON line at the end of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Options.h"
#include "tests/support/RunTarvix.h"

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

// Runs the tarvix program through runRace and checks its exit status, its error text and the JSON
// lines it prints; only the option test calls parseOptions directly. The output text goes through
// events, which keeps the lines that parse as JSON, and from there eventsOf and sceneNames pick
// one kind of event or the loaded scenes, in the order printed. Expected values such as scene ids
// and lap counts come from mapTable, so they follow the game data instead of being fixed here.
std::vector<json> events(const std::string& out) {
  std::vector<json> v;
  std::istringstream in(out);
  std::string line;
  // With exceptions switched off, parse answers a bad line with a discarded value, so other text
  // between the JSON lines is skipped instead of ending the test.
  while (std::getline(in, line))
    if (auto j = json::parse(line, nullptr, false); !j.is_discarded()) v.push_back(j);
  return v;
}

// Events without an "event" key count as kind "" and drop out. The lines must be JSON objects,
// because value() throws on a bare number or an array.
std::vector<json> eventsOf(const std::string& out, const std::string& kind) {
  std::vector<json> v;
  for (json& e : events(out))
    if (e.value("event", "") == kind) v.push_back(e);
  return v;
}

std::vector<std::string> sceneNames(const std::string& out) {
  std::vector<std::string> names;
  for (const json& e : eventsOf(out, "scene")) names.push_back(e["name"]);
  return names;
}

json mapTable() {
  return json::parse(
      std::ifstream(TARVIX_ASSETS_DIR "/data/MapInfoConfigSheetSerializableSet.json"))["MapInfoConfigs"];
}

// A run in a fresh folder with a private navigation-mesh cache, so runs neither share nor leave files.
TarvixRun runRace(std::vector<std::string> args) {
  std::string dir = makeTempDir("race");
  args.insert(args.end(), {"--headless", "--prefs", dir + "/p.db"});
  TarvixRun r = runTarvix(args, {"TARVIX_CACHE_DIR=" + dir + "/cache"});
  // The status and output are already held in r, so the folder can go before the test looks at
  // them.
  fs::remove_all(dir);
  return r;
}

TEST(RaceOptions, RefusedCombinationsAndIdsSayWhy) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--race", "-1"}, "--race takes a map id, a whole number from 0, not '-1'"},
      {{"--race", "1e3"}, "not '1e3'"},
      {{"--race"}, "--race needs a value"},
      {{"--race", "0", "--scene", "UiProbe"}, "--race starts in the menu scene; leave out --scene"},
      {{"--track-demo", "1", "--race", "0"}, "--race starts in the menu scene; leave out --track-demo"},
      {{"--race", "0", "--frames", "0"}, "--race plays at least the menu's first frame"},
  };
  // Options and error are new for each case, so a message left by an earlier case cannot satisfy
  // the search.
  for (const auto& [args, says] : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(parseOptions(args, o, error)) << args[0];
    EXPECT_NE(error.find(says), std::string::npos) << error;
  }
  Options o;
  std::string error;
  // One frame is accepted here while 0 is refused above, which together pin the lower bound of
  // --frames.
  ASSERT_TRUE(parseOptions({"--race", "23", "--autopilot", "--frames", "1"}, o, error)) << error;
  EXPECT_EQ(o.race, 23);
  EXPECT_TRUE(o.autopilot);
}

// Fresh progress: map 0 is open, the rest of episode 0 is not.
TEST(RaceCli, ALockedMapIsRefusedUnlessInTestMode) {
  TarvixRun r = runRace({"--race", "3", "--frames", "200"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("tarvix: map 3 is locked; use --test-mode to race it"), std::string::npos) << r.err;
  EXPECT_EQ(sceneNames(r.out), std::vector<std::string>{"Garage"}) << "nothing was loaded";
  // The map id is used as an index into the table, and the scene's name is its sceneid written as
  // text.
  const std::string scene = std::to_string(mapTable()[3]["sceneid"].get<int>());
  EXPECT_EQ(r.out.find("\"message\":\"Load" + scene + "\""), std::string::npos) << "the race was not asked for";

  r = runRace({"--race", "3", "--test-mode", "--frames", "200"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(sceneNames(r.out), (std::vector<std::string>{"Garage", scene}));
  EXPECT_NE(r.out.find("\"message\":\"Load" + scene + "\""), std::string::npos)
      << "the loading screen loads it";
}

TEST(RaceCli, AnUnknownMapIdNamesTheAllowedRange) {
  // Ids start at 0, so the table's size is the first id past the end: with ten maps, 10 is asked
  // for and the message must say 0 to 9.
  const size_t maps = mapTable().size();
  TarvixRun r = runRace({"--race", std::to_string(maps), "--frames", "5"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no map " + std::to_string(maps) + "; --race takes a map id from 0 to " +
                       std::to_string(maps - 1)),
            std::string::npos)
      << r.err;
  // The menu scene is still reported, so the id is checked against the maps after Garage has
  // loaded, not while the options are read.
  EXPECT_EQ(sceneNames(r.out), std::vector<std::string>{"Garage"});
}

TEST(RaceCli, NoOutcomeIsPrintedBeforeTheRaceHasEnded) {
  // 150 frames must be enough for the race scene to load but too few for the race to end.
  TarvixRun r = runRace({"--race", "0", "--frames", "150"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sceneNames(r.out), (std::vector<std::string>{"Garage", "1"}));
  EXPECT_TRUE(eventsOf(r.out, "race").empty()) << r.out;
}

// The whole of map 0 on autopilot, run twice: the outcome is the results record, and both runs
// print the same bytes. Needs the whole race scene (start sequence, controller, results screen).
TEST(RaceCli, AnAutopilotRaceReportsItsOutcomeTheSameEveryRun) {
  const json map = mapTable()[0];
  std::string out[2];
  for (std::string& o : out) {
    // 4000 frames of 0.04 s give the race 160 s to finish. --print-prefs puts the preferences on
    // the last JSON line, where the checks at the end pick them up with back().
    TarvixRun r =
        runRace({"--race", "0", "--autopilot", "--frames", "4000", "--time-step", "0.04", "--print-prefs"});
    ASSERT_EQ(r.status, 0) << r.err;
    o = r.out;
  }
  // Comparing inside EXPECT_TRUE makes a failure print only the first difference, not both outputs
  // in full.
  EXPECT_TRUE(out[0] == out[1]) << firstDifference(out[0], out[1]);

  std::vector<json> race = eventsOf(out[0], "race");
  // This has to be an ASSERT, since race[0] is read straight after it.
  ASSERT_EQ(race.size(), 1u) << "no race end within the run";
  const json& oc = race[0];
  EXPECT_EQ(oc["map"], 0);
  EXPECT_EQ(oc["mode"], "Classics");
  ASSERT_EQ(oc["laps"].size(), map["lap"].get<size_t>());
  double laps = 0;
  for (size_t i = 0; i < oc["laps"].size(); ++i) {
    EXPECT_EQ(oc["laps"][i]["lap"], i + 1);
    laps += oc["laps"][i]["time"].get<double>();
  }
  EXPECT_NEAR(laps, oc["time"].get<double>(), 0.1) << "the lap times add up to the race time";

  const json& cars = oc["cars"];
  int players = 0;
  for (size_t i = 0; i < cars.size(); ++i) {
    EXPECT_EQ(cars[i]["rank"], i + 1) << "rows 1..N, each once";
    // The player's row must agree with the outcome's own rank and have run every lap of the map;
    // the other cars may have fewer laps.
    if (cars[i]["player"].get<bool>()) {
      ++players;
      EXPECT_EQ(cars[i]["rank"], oc["rank"]);
      EXPECT_EQ(cars[i]["laps"], map["lap"]);
    }
  }
  EXPECT_EQ(players, 1);

  const json& a = oc["awards"];
  const int sum = a["firstPass"].get<int>() + a["stars"].get<int>() + a["record"].get<int>();
  // A won race with multiplier 2 and awards of 100, 50 and 0 would have to pay 2 * 150 = 300
  // coins; a lost one pays 0 whatever its awards say.
  EXPECT_EQ(oc["coins"], oc["won"].get<bool>() ? oc["multiplier"].get<int>() * sum : 0);
  // The race counted, paid and unlocked as a normal race does.
  json prefs = events(out[0]).back();
  EXPECT_NEAR(prefs["STR_BESTTIME0"].get<double>(), oc["time"].get<double>(), 0.001);
  // The default of 0 lets a race that paid nothing pass when the key was not stored.
  EXPECT_EQ(prefs.value("STR_GETCOINS", 0), oc["coins"].get<int>());
  // The star and unlock keys are checked only for a race that earned stars. The number at the end
  // of a key is the map id, so STR_STAR0 belongs to this map and STR_MAPLOCKED1 to the next, whose
  // lock is stored as the text "false", not as a JSON boolean.
  if (oc["star"].get<int>() > 0) {
    EXPECT_EQ(prefs["STR_STAR0"], oc["star"]);
    EXPECT_EQ(prefs["STR_MAPLOCKED1"], "false") << "a race with stars opens the next map";
  }
}

}  // namespace
