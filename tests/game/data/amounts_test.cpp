// Currencies and counters: sums stop at the largest int instead of wrapping, and negative amounts
// are refused by every add and spend.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/common/GameMgr.h"
#include "game/data/Amount.h"
#include "game/data/CarManager.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SaveStore.h"
#include "game/screens/GameInterfaceImp.h"
#include "game/ui/GoodMono.h"
#include "tests/support/GameFixture.h"

namespace {

// Leaves room for 10, so adding 50 would pass INT_MAX by 40.
constexpr int kNearMax = INT_MAX - 10;

TEST(Amounts, SaturatingAddStopsAtEitherEnd) {
  EXPECT_EQ(SaturatingAdd(2, 3), 5);
  EXPECT_EQ(SaturatingAdd(kNearMax, 50), INT_MAX);
  EXPECT_EQ(SaturatingAdd(kNearMax, kNearMax), INT_MAX);  // doubling
  EXPECT_EQ(SaturatingAdd(INT_MIN + 1, -5), INT_MIN);
  EXPECT_EQ(SaturatingAdd(INT_MAX, -1), INT_MAX - 1);
}

// One currency seen from three sides: set writes the Player value directly to bring it near the
// limit, add goes through PlayerManager, whose capping is under test, and get reads the result
// back.
struct Balance {
  const char* what;
  std::function<void(Player&, int)> set;
  std::function<void(PlayerManager&, int)> add;
  std::function<int(const PlayerManager&)> get;
};

// The table is a function-local static, so the returned reference stays valid. Diamonds are kept
// under the name Tickets in the code.
const std::vector<Balance>& balances() {
  static const std::vector<Balance> all = {
      {"coins", [](Player& p, int v) { p.SetCoins(v); }, [](PlayerManager& m, int n) { m.AddCoins(n); },
       [](const PlayerManager& m) { return m.Coins(); }},
      {"diamonds", [](Player& p, int v) { p.SetTickets(v); },
       [](PlayerManager& m, int n) { m.AddTickets(n); }, [](const PlayerManager& m) { return m.Tickets(); }},
      {"nitro", [](Player& p, int v) { p.SetNos(v); }, [](PlayerManager& m, int n) { m.AddNos(n); },
       [](const PlayerManager& m) { return m.Nos(); }},
  };
  return all;
}

// The first add crosses the limit, the second starts on it; a sum that wrapped would show as a
// negative balance in either case. Reading again after restart() shows that the capped value, not
// just the one in memory, was stored.
TEST(Amounts, AddingNearTheTopSaturatesAndIsStored) {
  GameFixture g;
  for (const Balance& b : balances()) {
    SCOPED_TRACE(b.what);
    b.set(g.player().player, kNearMax);
    b.add(g.player(), 50);
    EXPECT_EQ(b.get(g.player()), INT_MAX);
    b.add(g.player(), 1);
    EXPECT_EQ(b.get(g.player()), INT_MAX);
  }
  g.restart();
  for (const Balance& b : balances()) EXPECT_EQ(b.get(g.player()), INT_MAX) << b.what;
}

// Coins are counted when they are earned, diamonds and nitro when they are spent. The 50 are added
// first so that the spend has enough to succeed and reaches the counter, which stands 10 below its
// limit.
TEST(Amounts, LifetimeCountersSaturateToo) {
  GameFixture g;
  PlayerManager& p = g.player();
  p.player.SetGetcoins(kNearMax);
  p.AddCoins(100);
  EXPECT_EQ(p.Getcoins(), INT_MAX);

  p.player.SetUseddia(kNearMax);
  p.AddTickets(50);
  EXPECT_TRUE(p.GetTickets(50));
  EXPECT_EQ(p.UsedDia(), INT_MAX);

  p.player.SetUsednos(kNearMax);
  p.AddNos(50);
  EXPECT_TRUE(p.GetNos(50));
  EXPECT_EQ(p.UsedNos(), INT_MAX);

  // The start counter of a profile that has seen INT_MAX starts stays there.
  tx::PrefStore::get().setInt(Player::STR_START, INT_MAX);
  g.restart();
  EXPECT_EQ(g.player().StartNum(), INT_MAX);
}

TEST(Amounts, NegativeAmountsAreRefusedAndLogged) {
  GameFixture g;
  PlayerManager& p = g.player();
  const int coins = p.Coins(), tickets = p.Tickets(), nos = p.Nos();
  struct Case {
    // Doubles as the text the error log must contain, so it has to match the logged call exactly,
    // value included.
    const char* call;
    std::function<bool()> run;  // false: refused (a spend's result; adds report true)
  };
  const std::vector<Case> cases = {
      {"AddCoins(-50)",
       [&] {
         p.AddCoins(-50);
         return true;
       }},
      {"GetCoins(-50)", [&] { return p.GetCoins(-50); }},
      {"AddTickets(-5)",
       [&] {
         p.AddTickets(-5);
         return true;
       }},
      {"GetTickets(-5)", [&] { return p.GetTickets(-5); }},
      {"AddNos(-1)",
       [&] {
         p.AddNos(-1);
         return true;
       }},
      {"GetNos(-1)", [&] { return p.GetNos(-1); }},
      {"GetCoins(-2147483648)", [&] { return p.GetCoins(INT_MIN); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A new capture for each case, so a message from an earlier call can't satisfy this one.
    tx::LogCapture log;
    bool result = c.run();
    // The Get calls spend and report success; a negative spend that went through would raise the
    // balance. Adds have no result, so their lambdas return true and only the log and the balances
    // tell.
    if (std::string(c.call).rfind("Get", 0) == 0) {
      EXPECT_FALSE(result);
    }
    EXPECT_TRUE(log.contains(tx::LogLevel::Error, c.call)) << "not logged";
    EXPECT_EQ(p.Coins(), coins);
    EXPECT_EQ(p.Tickets(), tickets);
    EXPECT_EQ(p.Nos(), nos);
    EXPECT_EQ(p.Getcoins(), 0);
    EXPECT_EQ(p.UsedDia(), 0);
    EXPECT_EQ(p.UsedNos(), 0);
  }
  // Nothing at all is still fine, and silent.
  tx::LogCapture log;
  p.AddCoins(0);
  EXPECT_TRUE(p.GetNos(0));
  EXPECT_TRUE(log.entries().empty());
}

// The total is a sum over maps, and INT_MAX plus 3 would wrap. restart() is needed for the edited
// values to be read.
TEST(Amounts, StarTotalSaturates) {
  GameFixture g;
  SaveStore::SetInt(std::string(Map::STR_STAR) + "0", INT_MAX);  // a profile edited by hand
  SaveStore::SetInt(std::string(Map::STR_STAR) + "1", 3);
  g.restart();
  EXPECT_EQ(g.player().Star(), INT_MAX);
}

// Working out the next step as level + 1 would overflow at INT_MAX; the queries must settle on the
// top step, where next and current values are equal.
TEST(Amounts, TheStepAfterAStoredTopStepIsTheHighestStep) {
  GameFixture g;
  Car& car = *g.cars().cars[0];
  car.SetSpeedLevel(INT_MAX);
  car.SetAccLevel(INT_MAX);
  EXPECT_TRUE(car.SpeedMax());
  EXPECT_EQ(car.NextSpeedPrice(), 500);  // the step-4 price
  EXPECT_FLOAT_EQ(car.NextMaxSpeed(), car.MaxSpeed());
  EXPECT_FLOAT_EQ(car.NextAcc(), car.MaxAcc());
}

// Gives the reward code an active "Race" scene to work in. allRecond and gt are statics that
// outlive a test, so TearDown puts them back before the next one runs.
class RewardAmounts : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::engine().registerScene("Race", [](tx::Scene&) {});
    tx::engine().loadScene("Race");
    tx::engine().frame(0.02f);
  }
  void TearDown() override {
    GameInterfaceImp::allRecond = 0;
    GameMgr::gt = AdGetType::FreeCoins;
  }
  GameFixture g;
};

// Two sums can overflow here: doubling the reward gives 4294967274, and that is added to a balance
// already 10 below the limit. The notice is checked through the Info log, so its text must carry
// the capped number as well.
TEST_F(RewardAmounts, ADoubledRaceRewardSaturatesInTheBalanceAndTheNotice) {
  g.player().player.SetCoins(kNearMax);
  GameInterfaceImp::allRecond = kNearMax;
  GameMgr::gt = AdGetType::DoubleReward;
  tx::LogCapture log;
  GameInterfaceImp().AddCoins(0);
  EXPECT_EQ(g.player().Coins(), INT_MAX);
  EXPECT_TRUE(log.contains(tx::LogLevel::Info, std::to_string(INT_MAX)))
      << "the notice shows the capped total";
}

// Coins pass the limit by 2990 and nitro by 3. The car check shows that capping the amounts
// doesn't keep the rest of the pack from being granted.
TEST_F(RewardAmounts, AGoodsGrantNearTheTopSaturates) {
  g.player().player.SetCoins(kNearMax);
  g.player().player.SetNos(INT_MAX - 2);
  auto* pack = tx::engine().activeScene()->createObject("pack")->addComponent<GoodMono>();
  pack->Init(4);  // 3000 coins, 5 nitro, cars 2 and 4
  pack->GetSomething();
  EXPECT_EQ(g.player().Coins(), INT_MAX);
  EXPECT_EQ(g.player().Nos(), INT_MAX);
  EXPECT_FALSE(g.cars().cars[2]->Locked());
}

}  // namespace
