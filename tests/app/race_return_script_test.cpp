// Back from a race to the menu scene end to end: `tarvix --race 0 --autopilot --script`, leaving the race
// by the results' Continue or the pause screen's Menu; the menu scene opens on the panel the race's
// return marker names (tests/data/scripts/race_next.txt, race_home.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunTarvix.h"

namespace {

struct RaceReturn {
  std::vector<std::string> scenes;  // loaded, in order
  int paid = -1;                    // the coins the race paid, from its outcome line
  std::string shownCoins;           // the coin counter the script dumped, if it did
};

// A run whose every expectation held.
RaceReturn raceAndReturn(const std::string& script) {
  const std::string dir = makeTempDir("race-return");
  TarvixRun r = runTarvix({"--headless", "--race", "0", "--autopilot", "--time-step", "0.04", "--prefs",
                           dir + "/p.db", "--script", TARVIX_TEST_DATA "/scripts/" + script},
                          {"TARVIX_CACHE_DIR=" + dir + "/cache"});
  std::filesystem::remove_all(dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  RaceReturn rr;
  int expectations = 0;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    auto e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.contains("event")) continue;
    if (e["event"] == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << script << ": " << e.dump();
      ++expectations;
    }
    if (e["event"] == "scene") rr.scenes.push_back(e["name"]);
    if (e["event"] == "race") rr.paid = e["coins"].get<int>();
    if (e["event"] == "dump") {
      for (const auto& c : e["tree"]["components"])
        if (c.contains("text")) rr.shownCoins = c["text"];
    }
  }
  EXPECT_GT(expectations, 0) << r.out;
  return rr;
}

TEST(RaceReturnScript, TheResultsContinueOpensTheLevelMapWithWhatTheRacePaid) {
  const RaceReturn rr = raceAndReturn("race_next.txt");
  EXPECT_EQ(rr.scenes, (std::vector<std::string>{"Garage", "1", "Garage"}));
  ASSERT_GE(rr.paid, 0) << "the race ended";
  EXPECT_EQ(rr.shownCoins, std::to_string(2500 + rr.paid)) << "a fresh profile's 2500 and the race's pay";
}

TEST(RaceReturnScript, ThePauseMenuOpensTheGarage) {
  EXPECT_EQ(raceAndReturn("race_home.txt").scenes, (std::vector<std::string>{"Garage", "1", "Garage"}));
}

}  // namespace
