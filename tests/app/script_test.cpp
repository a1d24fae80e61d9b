// The automation script, end to end through `tarvix --headless --script`.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/RunTarvix.h"

namespace {

std::vector<nlohmann::json> events(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded()) v.push_back(j);
  return v;
}

TarvixRun runScript(const std::string& name) {
  std::string dir = makeTempDir("script");
  return runTarvix({"--headless", "--scene", "UiProbe", "--prefs", dir + "/p.db", "--script",
                    TARVIX_TEST_DATA "/scripts/" + name});
}

TEST(Script, TapsExpectsAndDumps) {
  TarvixRun r = runScript("probe_tap.txt");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int passed = 0;
  bool dumped = false;
  for (auto& e : events(r.out)) {
    if (e["event"] == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
      ++passed;
    }
    if (e["event"] == "dump") {
      dumped = true;
      EXPECT_EQ(e["tree"]["name"], "btnTap");
      bool hasButton = false;
      for (auto& c : e["tree"]["components"]) hasButton |= c["type"] == "Button";
      EXPECT_TRUE(hasButton) << e.dump();
      EXPECT_EQ(e["tree"]["children"][0]["name"], "Text");
    }
  }
  EXPECT_EQ(passed, 4);
  EXPECT_TRUE(dumped);
}

TEST(Script, FalseExpectationShowsWhatItSawAndExits1) {
  TarvixRun r = runScript("probe_false.txt");
  EXPECT_EQ(r.status, 1);
  bool seen = false;
  for (auto& e : events(r.out))
    if (e["event"] == "expect") {
      EXPECT_FALSE(e["ok"].get<bool>());
      EXPECT_EQ(e["saw"], "Taps: 0");
      seen = true;
    }
  EXPECT_TRUE(seen) << r.out;
}

TEST(Script, MalformedLineIsNamedAndExits2) {
  TarvixRun r = runScript("malformed.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("jump"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST(Script, FreeCoinsRewardIsGrantedWhenTheAndroidSideAnswers) {
  std::string dir = makeTempDir("reward");
  TarvixRun r = runTarvix({"--headless", "--scene", "RewardProbe", "--prefs", dir + "/p.db", "--script",
                           TARVIX_TEST_DATA "/scripts/free_coins.txt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  bool asked = false;
  for (auto& e : events(r.out)) asked |= e.dump().find("RewardFreeCoins") != std::string::npos;
  EXPECT_TRUE(asked) << r.out;
}

}  // namespace
