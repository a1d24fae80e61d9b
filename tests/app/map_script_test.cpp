// The level map end to end through `tarvix --headless --script`: from the title to the race scene of a
// picked map (tests/data/scripts/map_play.txt).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/RunTarvix.h"

namespace {

TEST(MapScript, PagesBothWaysPicksACardAndLoadsItsRace) {
  std::string dir = makeTempDir("map");
  TarvixRun r = runTarvix(
      {"--headless", "--prefs", dir + "/p.db", "--script", TARVIX_TEST_DATA "/scripts/map_play.txt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  bool raceLoaded = false;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    auto e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded()) continue;
    if (e["event"] == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
    }
    if (e["event"] == "scene" && e["name"] == "1") raceLoaded = true;
  }
  EXPECT_TRUE(raceLoaded) << r.out;
}

}  // namespace
