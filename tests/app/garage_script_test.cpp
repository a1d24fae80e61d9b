// A first start through the garage, end to end: `tarvix --headless --script` from the title's Play to the
// level map (tests/data/scripts/garage_first_start.txt says the steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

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

TarvixRun firstStart() {
  const std::string dir = makeTempDir("garage-script");
  return runTarvix({"--headless", "--seed", "3", "--prefs", dir + "/p.db", "--script",
                    TARVIX_TEST_DATA "/scripts/garage_first_start.txt"});
}

TEST(GarageScript, AFirstStartBuysUpgradesPaintsDrawsAndGoesOnToTheMap) {
  TarvixRun r = firstStart();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int expectations = 0;
  std::vector<std::string> sent;
  for (const auto& e : events(r.out)) {
    if (e["event"] == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
      ++expectations;
    }
    if (e["event"] == "android" && e.contains("message")) sent.push_back(e["message"].get<std::string>());
  }
  EXPECT_GT(expectations, 30);
  // What the garage told the Android side, in order.
  const std::vector<std::string> wanted = {"ClickShowUp",      "SkillUpCarSkill", "ClickBtnColor",
                                           "ClickColorChange", "ClickApplyColor", "OpenBouns",
                                           "ReturnBtn",        "OpenUnlock",      "OpenShowShopPanel"};
  auto at = sent.begin();
  for (const auto& w : wanted) {
    at = std::find(at, sent.end(), w);
    EXPECT_NE(at, sent.end()) << w << " was not sent after the ones before it";
  }
}

TEST(GarageScript, TheSameSeedGivesTheSameRun) {
  TarvixRun a = firstStart();
  TarvixRun b = firstStart();
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(firstDifference(a.out, b.out), "");
}

}  // namespace
