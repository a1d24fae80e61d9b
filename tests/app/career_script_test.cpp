// The first episode played through end to end (tests/data/scripts/career_episode.txt): from an empty
// preference store, the screens by taps and every race by the autopilot, map after map and then the
// exam. The test reads what the script saw on the screens and checks the store the run leaves.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/race_e2e.h"
#include "tests/support/RunTarvix.h"

namespace {

using nlohmann::json;

json table(const std::string& file, const std::string& rows) {
  return json::parse(std::ifstream(std::string(TARVIX_ASSETS_DIR "/data/") + file))[rows];
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The whole number in a notice such as "获得10000金币".
long long numberIn(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits.empty() ? -1 : std::stoll(digits);
}

// What the script read off the screens, by the label it read.
struct Seen {
  long long startCoins = -1;       // the garage's counter on the first visit
  std::vector<long long> payouts;  // each results screen's total
  std::vector<long long> adCoins;  // each free-coins notice
  std::vector<long long> prices;   // each upgrade or car price read before its button was tapped
  std::vector<long long> fees;     // each exam fee read before Play
  std::vector<std::string> scenes;
  json prefs;  // the store at exit (--print-prefs, the last line)
};

Seen readRun(const std::string& out) {
  Seen s;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    json e = json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.is_object()) continue;
    if (!e.contains("event")) {
      s.prefs = e;
      continue;
    }
    if (e["event"] == "scene") s.scenes.push_back(e.value("name", ""));
    if (e["event"] != "expect") continue;
    EXPECT_TRUE(e.value("ok", false)) << "script line " << e.value("line", 0) << ": " << e.dump();
    const std::string command = e.value("command", "");
    const json& saw = e["saw"];
    if (contains(command, "txtPlayerCoins") && s.startCoins < 0 && saw.is_number())
      s.startCoins = saw.get<long long>();
    else if (contains(command, "AllRecond/Amount") && saw.is_number())
      s.payouts.push_back(saw.get<long long>());
    else if (contains(command, "txtMessageTuSi") && saw.is_string())
      s.adCoins.push_back(numberIn(saw.get<std::string>()));
    else if ((contains(command, "UpCoins") || contains(command, "txtCarCoin")) && saw.is_number())
      s.prices.push_back(saw.get<long long>());
    else if (contains(command, "txtexamprice") && saw.is_number())
      s.fees.push_back(saw.get<long long>());
  }
  return s;
}

long long sum(const std::vector<long long>& v) {
  long long t = 0;
  for (long long x : v) t += x;
  return t;
}

std::string key(const char* name, int id) { return name + std::to_string(id); }

TEST(CareerScript, FirstEpisodeAndItsExamFromAnEmptyStore) {
  const std::string dir = makeTempDir("career");
  TarvixRun r = runTarvix({"--headless", "--autopilot", "--prefs", dir + "/p.db", "--print-prefs", "--script",
                           TARVIX_TEST_DATA "/scripts/career_episode.txt"});
  std::filesystem::remove_all(dir);
  const Seen seen = readRun(r.out);  // a failed expectation is reported with what it saw
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(seen.prefs.is_object()) << "no preference dump at exit";
  const json& prefs = seen.prefs;

  // The tutorial was declined, not driven.
  EXPECT_NE(prefs.value("STR_GUIDE_ED", std::string("false")), "true");

  // The first episode in the map table: its maps in order, the exam last, and the next one's first map.
  const json maps = table("MapInfoConfigSheetSerializableSet.json", "MapInfoConfigs");
  std::vector<int> episode;
  int nextFirst = -1;
  for (int id = 0; id < static_cast<int>(maps.size()); ++id) {
    const int ep = maps[static_cast<size_t>(id)]["episodeid"].get<int>();
    if (ep == 0) episode.push_back(id);
    if (ep == 1 && nextFirst < 0) nextFirst = id;
  }
  ASSERT_GE(episode.size(), 2u);
  ASSERT_GE(nextFirst, 0);
  const int exam = episode.back();
  ASSERT_TRUE(maps[static_cast<size_t>(exam)]["isexam"].get<bool>());

  // Each map's own race scene was loaded, in the episode's order, and came back to the menu.
  std::vector<std::string> wanted{"Garage"};
  for (int id : episode) {
    wanted.push_back(std::to_string(maps[static_cast<size_t>(id)]["sceneid"].get<int>()));
    wanted.push_back("Garage");
  }
  EXPECT_EQ(seen.scenes, wanted);
  ASSERT_EQ(seen.payouts.size(), episode.size()) << "one results total per race, each won";

  // Every regular map passed with stars and its best time. The exam stores neither: passing it is what
  // unlocks it in the store (regular progress never does).
  for (int id : episode) {
    EXPECT_EQ(prefs.value(key("STR_MAPLOCKED", id), std::string("true")), "false") << "map " << id;
    if (id == exam) continue;
    EXPECT_GE(prefs.value(key("STR_STAR", id), 0), 1) << "map " << id;
    EXPECT_GT(prefs.value(key("STR_BESTTIME", id), 0.0), 0.0) << "map " << id;
  }
  EXPECT_FALSE(prefs.contains(key("STR_BESTTIME", exam))) << "an exam stores no best time";
  // The exam's episode is open, and so is the next one; after a restart the current map is the last
  // open one: the next episode's first.
  EXPECT_EQ(prefs.value("EPISODE_LOCKED0", std::string("true")), "false");
  EXPECT_EQ(prefs.value("EPISODE_LOCKED1", std::string("true")), "false");
  int lastOpen = -1;
  for (int id = 0; id < static_cast<int>(maps.size()); ++id)
    if (prefs.value(key("STR_MAPLOCKED", id), std::string("true")) == "false") lastOpen = id;
  EXPECT_EQ(lastOpen, nextFirst);

  // Coins: the table's starting coins, the advertisements' coins and the payouts shown, less the
  // prices and the exam fee shown.
  const json player = table("PlayerConfigSheetSerializableSet.json", "PlayerConfigs")[0];
  EXPECT_EQ(seen.startCoins, player["defaultcoins"].get<long long>());
  ASSERT_EQ(seen.fees.size(), 1u);
  for (long long c : seen.adCoins) EXPECT_GT(c, 0);
  const long long expected =
      seen.startCoins + sum(seen.adCoins) + sum(seen.payouts) - sum(seen.prices) - sum(seen.fees);
  EXPECT_EQ(prefs.value("STR_COINS", -1LL), expected)
      << "payouts " << sum(seen.payouts) << ", advertisements " << sum(seen.adCoins) << ", prices "
      << sum(seen.prices) << ", fee " << sum(seen.fees);
}

// Every time limit can be met: the car each time-limit map advises, as bought (upgrade step 0), earns
// at least one star there on the autopilot. The limits follow from measured laps; a limit set for a
// faster car than the map advises leaves this car 30 s or more over it.
TEST(CareerBalance, TheAdvisedCarAsBoughtEarnsAStarOnEveryTimeLimitMap) {
  const json maps = table("MapInfoConfigSheetSerializableSet.json", "MapInfoConfigs");
  int limited = 0;
  for (int id = 0; id < static_cast<int>(maps.size()); ++id) {
    const json& map = maps[static_cast<size_t>(id)];
    if (map["mode"].get<int>() != 1) continue;
    ++limited;
    const int car = map["advice_car"].get<int>();
    race_e2e::RaceOptions o{true, {"--test-mode"}, [car](tx::PrefStore& p) {
                              p.setString("C.active" + std::to_string(car), "false");  // the current car
                            }};
    race_e2e::RaceRun r = race_e2e::race(id, "until active " + race_e2e::kResults + " true within 600\n", o);
    ASSERT_EQ(r.status, 0) << "map " << id << ": " << r.failures();
    const json oc = r.outcome();
    ASSERT_TRUE(oc.is_object()) << "map " << id << ": the race did not end";
    EXPECT_GE(oc["star"].get<int>(), 1) << "map " << id << " with car " << car << ": " << oc["time"]
                                        << " s against a limit of " << map["passtimer"] << " s";
  }
  EXPECT_GT(limited, 0) << "no time-limit map in the table";
}

}  // namespace
