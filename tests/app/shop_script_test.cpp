// The shop end to end (tests/data/scripts/shop_buy.txt): a diamond good grants its goods, a short
// diamond balance spends and grants nothing, and the car gift pop-up closes and sells once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/RunTarvix.h"

namespace {

TEST(ShopScript, ADiamondGoodGrantsItsGoodsAndTheCarGiftSellsOnce) {
  const std::string dir = makeTempDir("shop-script");
  TarvixRun r = runTarvix(
      {"--headless", "--prefs", dir + "/p.db", "--script", TARVIX_TEST_DATA "/scripts/shop_buy.txt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int expectations = 0;
  int purchases = 0;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    auto e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.contains("event")) continue;
    if (e["event"] == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
      ++expectations;
    }
    // The car gift is paid on the Android side, asked for once.
    if (e["event"] == "android" && e.value("message", "") == "RewardDiamondBuy") ++purchases;
  }
  EXPECT_GT(expectations, 0);
  EXPECT_EQ(purchases, 1);
}

}  // namespace
