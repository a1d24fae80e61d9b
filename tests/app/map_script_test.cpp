// The level map end to end through `tarvix --headless --script`: from the title to the race scene of a
// picked map (tests/data/scripts/map_play.txt), and round the ring of episodes to the exams' fees
// (map_exam.txt).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunTarvix.h"

namespace {

// Runs a map script on a fresh profile: every expectation must hold; returns the scenes loaded after the
// menu scene.
std::vector<std::string> racesOf(const std::string& script) {
  std::string dir = makeTempDir("map");
  TarvixRun r = runTarvix({"--headless", "--prefs", dir + "/p.db", "--script",
                           std::string(TARVIX_TEST_DATA "/scripts/") + script});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::string> scenes;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    auto e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded()) continue;
    if (e["event"] == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
    }
    if (e["event"] == "scene" && e["name"] != "Garage") scenes.push_back(e["name"]);
  }
  return scenes;
}

// A locked card tapped on the way leaves map 0 current: its scene, not the locked map's, is raced.
TEST(MapScript, PagesBothWaysPicksACardAndLoadsItsRace) {
  EXPECT_EQ(racesOf("map_play.txt"), std::vector<std::string>{"1"});
}

// Round the ring backwards to the last and then the third episode; a short balance leads to the shop's
// coins page, an affordable exam fee is charged and its scene raced.
TEST(MapScript, TheRingComesRoundAndAnExamFeeIsChargedInItsCurrency) {
  EXPECT_EQ(racesOf("map_exam.txt"), std::vector<std::string>{"5"});
}

}  // namespace
