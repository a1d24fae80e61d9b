// A map with traffic and police raced end to end on autopilot through `tarvix --headless --race 23
// --autopilot --test-mode --script`: traffic comes out on the lanes, never more than the map's number,
// and the race still ends with its outcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunTarvix.h"

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

constexpr int kMap = 23;  // Eagle Pass: two traffic cars, two police cars

// Waits for the race scene and the first traffic car, then checks the count every 10 s of the race
// until the results show.
std::string script() {
  std::ostringstream s;
  s << "until scene 6 within 60\n"
       "expect state EasyAISpawn EasyAISpawn.maxBusNum = 2\n"
       "expect state EasyAISpawn EasyAISpawn.maxPoliceCar = 2\n"
       "until state EasyAISpawn EasyAISpawn.currentActiveBusNum >= 1 within 60\n";
  for (int i = 0; i < 12; ++i)
    s << "seconds 10\n"
         "expect state EasyAISpawn EasyAISpawn.currentActiveBusNum <= 2\n"
         "expect state EasyAISpawn EasyAISpawn.currentActivePoliceNum <= 2\n";
  s << "until active RaceCanvas/OverView/UI true within 400\n";
  return s.str();
}

TEST(TrafficScript, TrafficComesOutWithinTheMapsNumberAndTheRaceStillEnds) {
  const std::string dir = makeTempDir("traffic");
  const std::string file = dir + "/traffic.txt";
  std::ofstream(file) << script();
  TarvixRun r = runTarvix({"--headless", "--race", std::to_string(kMap), "--autopilot", "--test-mode", "--prefs",
                           dir + "/p.db", "--script", file},
                          {"TARVIX_CACHE_DIR=" + dir + "/cache"});
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 0) << r.err;

  json outcome;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    json e = json::parse(line, nullptr, false);
    if (e.is_discarded()) continue;
    if (e.value("event", "") == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
    }
    if (e.value("event", "") == "race") outcome = e;
  }
  ASSERT_FALSE(outcome.is_null()) << "the race ended\n" << r.out.substr(0, 2000);
  EXPECT_EQ(outcome["map"], kMap);
  EXPECT_FALSE(outcome["cars"].empty());
}

}  // namespace
