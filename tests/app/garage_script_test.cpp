// The garage end to end through `tarvix --headless --script`: a first start from the title's Play to the
// level map, buying cars (and keeping them across a restart), every upgrade to the top with paint, and the
// keyboard (tests/data/scripts/garage_*.txt say the steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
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

// A run's expectations all held, and there were some.
void expectAllHeld(const TarvixRun& r) {
  int expectations = 0;
  for (const auto& e : events(r.out))
    if (e["event"] == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
      ++expectations;
    }
  EXPECT_GT(expectations, 0) << r.out;
}

TarvixRun script(const std::string& prefs, const std::string& name) {
  return runTarvix({"--headless", "--prefs", prefs, "--script", TARVIX_TEST_DATA "/scripts/" + name});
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

// Short of diamonds, the dialog leads to the diamonds page; with enough coins the car is bought, and the
// next start of the game finds it owned and current with the balance the purchase left.
TEST(GarageScript, ABoughtCarIsCurrentAndStaysBoughtAcrossARestart) {
  const std::string prefs = makeTempDir("garage-buy") + "/p.db";
  TarvixRun buy = script(prefs, "garage_buy.txt");
  ASSERT_EQ(buy.status, 0) << buy.out << buy.err;
  expectAllHeld(buy);
  TarvixRun again = script(prefs, "garage_buy_again.txt");
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  expectAllHeld(again);
}

// One upgradable property of the garage's upgrade panel: its row, its button and texts, its column of the
// car table, what a step's value is shown as and the bars it fills.
struct Property {
  const char* row;
  const char* button;
  const char* current;
  const char* next;
  const char* price;
  const char* column;
  float shownAs;  // the table's value times this is the text
  float full;     // the value that fills a bar
  const char* bar;
  const char* infoBar;
  const char* levelKey;
};

const Property kProperties[] = {
    {"Speed", "btnUpSpeed", "txtCurrentSpeed", "txtNextSpeed", "txtSpeedUpCoins", "carMaxSpeed", 1.5f, 300,
     "imgUpSpeed", "imgSpeed", "INT_SPEEDLEVEL0"},
    {"Brake", "btnUpBrake", "txtCurrentBrake", "txtNextBrake", "txtBrakeUpCoins", "carBrake", 1, 10000,
     "imgUpBrake", "imgBrake", "INT_BRAKELEVEL0"},
    {"Nos", "btnUpFuel", "txtCurrentFuel", "txtNextFuel", "txtFuelUpCoins", "carNos", 1, 50, "imgUpNos",
     "imgFuel", "INT_FUELLEVEL0"},
    {"Acc", "btnUpAcc", "txtCurrentAcc", "txtNextAcc", "txtAccUpCoins", "carAcc", 1, 10000, "imgUpAcc",
     "imgAcc", "INT_ACCLEVEL0"},
};

std::string shown(double tableValue, float times) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(static_cast<float>(tableValue) * times));
  return buf;
}

// The fill of every image in a dumped subtree, by object name.
void fills(const nlohmann::json& node, std::map<std::string, double>& out) {
  for (const auto& c : node["components"])
    if (c.contains("fillAmount")) out[node["name"].get<std::string>()] = c["fillAmount"].get<double>();
  for (const auto& k : node["children"]) fills(k, out);
}

// The Sparrow's every property from level 0 to the top, each step at the table's price with the table's
// value, the bars following; then paint: a locked colour previews, Apply buys it, a bought colour is free.
TEST(GarageScript, EveryPropertyRisesToMaxAtTheCarsPricesAndAPaintColourStays) {
  const nlohmann::json table =
      nlohmann::json::parse(std::ifstream(TARVIX_ASSETS_DIR "/data/CarInfoConfigSheetSerializableSet.json"));
  std::vector<nlohmann::json> sparrow;
  for (const auto& row : table["CarInfoConfigs"])
    if (row["carid"] == 0) sparrow.push_back(row);
  ASSERT_GE(sparrow.size(), 2u);
  const std::string ui = "MenuCanvas/CarsView/UI/";
  const std::string coins = ui + "TopBar/Coins/txtPlayerCoins";
  std::ostringstream sc;
  sc << "until active MenuCanvas/MenuView/UI true within 2\nseconds 1.1\ntap MenuCanvas/MenuView/UI/btnPlay\n"
     << "tap MenuCanvas/MenuView/UI/GuideOffer/Box/btnGuideNo\n"
     << "until active " << ui << " true within 1\nseconds 1.5\n";
  // Four free-coins advertisements: 2500 + 4 x 10000 pays for every step.
  long balance = 2500 + 4 * 10000;
  for (int i = 0; i < 4; ++i) sc << "tap " << ui << "BottomDock/Bottom/btnGetFree\nframes 3\n";
  sc << "expect text " << coins << " \"" << balance << "\"\n";
  sc << "tap " << ui << "BottomDock/Bottom/btnUp\nseconds 0.4\n";
  for (const Property& p : kProperties) {
    const std::string row = ui + "UpgradeDock/imgUp/" + p.row + "/";
    for (size_t level = 0; level + 1 < sparrow.size(); ++level) {
      const auto& next = sparrow[level + 1][p.column];
      const long price = static_cast<long>(next[1].get<double>());
      sc << "expect text " << row << p.button << "/" << p.price << " \"" << price << "\"\n"
         << "expect text " << row << p.next << " \"" << shown(next[2].get<double>(), p.shownAs) << "\"\n"
         << "tap " << row << p.button << "\n";
      balance -= price;
      sc << "expect text " << coins << " \"" << balance << "\"\n"
         << "expect text MessageCanvas/MessageWindow/TuSi/txtMessageTuSi \"成功从 " << level + 1 << " 升级到 "
         << level + 2 << "\"\n"
         << "expect text " << row << p.current << " \"" << shown(next[2].get<double>(), p.shownAs) << "\"\n"
         << "expect pref " << p.levelKey << " " << level + 1 << "\n";
    }
    sc << "expect text " << row << p.next << " \"Max\"\n"
       << "expect text " << row << p.button << "/" << p.price << " \"Max\"\n"
       << "tap " << row << p.button << "\n"
       << "expect text MessageCanvas/MessageWindow/TuSi/txtMessageTuSi \"Highest Level\"\n"
       << "expect text " << coins << " \"" << balance << "\"\n";
  }
  sc << "dump " << ui << "UpgradeDock\ndump " << ui << "InfoDock\n";
  // Paint: colour 7 previews (Apply shows, nothing is stored), Apply buys it; colour 2 is bought too;
  // then colour 7, owned now, is the car's colour at once and for free.
  const std::string paint = ui + "PaintDock/imgColor/";
  sc << "tap " << ui << "BottomDock/Bottom/btnColor\n"
     << "expect active " << ui << "UpgradeDock/imgUp false\n"
     << "expect active " << paint << "btnColor7/imgColorlocked false\n"
     << "tap " << paint << "btnColor7\n"
     << "expect active " << paint << "btnApplyColor true\n"
     << "tap " << paint << "btnApplyColor\n";
  balance -= 1000;
  sc << "expect text MessageCanvas/MessageWindow/TuSi/txtMessageTuSi \"Success\"\n"
     << "expect text " << coins << " \"" << balance << "\"\n"
     << "expect pref STR_COLORLODKED7 \"false\"\n"
     << "tap " << ui << "BottomDock/Bottom/btnColor\n"
     << "expect active " << paint << "btnColor7/imgColorlocked true\n"
     << "tap " << paint << "btnColor2\ntap " << paint << "btnApplyColor\n";
  balance -= 1000;
  sc << "expect pref STR_COLOR0STR_COLOR_R 0.85\n"
     << "tap " << ui << "BottomDock/Bottom/btnColor\n"
     << "tap " << paint << "btnColor7\n"
     << "expect active " << paint << "btnApplyColor false\n"
     << "expect pref STR_COLOR0STR_COLOR_R 0.15\n"
     << "expect pref STR_COLOR0STR_COLOR_B 0.9\n"
     << "expect text " << coins << " \"" << balance << "\"\n";
  const std::string dir = makeTempDir("garage-upgrades");
  const std::string file = dir + "/upgrades.txt";
  std::ofstream(file) << sc.str();

  TarvixRun r = runTarvix({"--headless", "--prefs", dir + "/p.db", "--script", file});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expectAllHeld(r);
  std::map<std::string, double> bars;
  for (const auto& e : events(r.out))
    if (e["event"] == "dump") fills(e["tree"], bars);
  const nlohmann::json& top = sparrow.back();
  for (const Property& p : kProperties) {
    const double full = top[p.column][2].get<double>() / p.full;
    EXPECT_NEAR(bars[p.bar], full, 1e-5) << p.bar;
    EXPECT_NEAR(bars[p.infoBar], full, 1e-5) << p.infoBar;
  }

  // The next start finds the colour and the levels where they were left.
  const std::string check = dir + "/check.txt";
  std::ofstream(check) << "frames 2\nexpect pref STR_COLOR0STR_COLOR_G 0.38\nexpect pref INT_ACCLEVEL0 "
                       << sparrow.size() - 1 << "\n";
  TarvixRun again = runTarvix({"--headless", "--prefs", dir + "/p.db", "--script", check});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  expectAllHeld(again);
}

TEST(GarageScript, TheKeyboardBrowsesGoesAndGoesBack) {
  TarvixRun r = script(makeTempDir("garage-keys") + "/p.db", "garage_keys.txt");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expectAllHeld(r);
}

TEST(GarageScript, TheSameSeedGivesTheSameRun) {
  TarvixRun a = firstStart();
  TarvixRun b = firstStart();
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(firstDifference(a.out, b.out), "");
}

}  // namespace
