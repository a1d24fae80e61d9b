/*
 * Writes small JSON config tables into a temporary folder and checks what GameDataGet reads from
 * them, which lookups it refuses and how it words a broken table. A test takes the tables of
 * fixtureTables(), changes or removes some, writes them and then builds a GameDataGet, whose
 * constructor already tries to load them; a table that failed is tried again by later queries or
 * LoadAll(). Expected values follow from formulas in the row builders, so a change there moves
 * many expectations. The race scenes given to SetRaceScenes are static and have to be cleared
 * after use. The last test loads the shipped tables instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "game/data/ConfigSheets.h"
#include "game/data/GameDataGet.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One upgrade step of a car. The speed, acceleration, brake and nitro columns each hold [currency,
// price, value], where 0 means coins and 1 diamonds. Acceleration and brake follow from the step:
// step 2 costs 52 for 320 and 42 for 1700. price is the purchase price as [currency, amount], or
// an empty array on later steps.
json carRow(int carid, int step, const char* rate, json price, json speed, json nos) {
  return {{"objid", carid * 100 + step}, {"carid", carid},  {"level", step},
          {"carname", "Car"},           {"carname2", ""},  {"rate", rate},
          {"price", price},             {"carMaxSpeed", speed},
          {"carAcc", {0, 50 + step, 300 + 10 * step}},
          {"carBrake", {0, 40 + step, 1500 + 100 * step}},
          {"carNos", nos}};
}

// A race, or the exam that closes an episode. Only an exam row fills exam_cost and exam_des. Text
// ids come from the scene number (scene 2 has level name 1002 and description 2002), so a test can
// tell which row a value came from. price has four numbers although the loaded map keeps three,
// which shows that extra ones are dropped.
json mapRow(int episode, bool exam, int sceneid) {
  return {{"episodeid", episode}, {"episode_name", 100 + episode}, {"isexam", exam},
          {"exam_cost", exam ? json{1, 5} : json::array()}, {"level_name", 1000 + sceneid},
          {"scene_name", "Harbor Loop"}, {"exam_des", exam ? json{3000, 3001} : json::array()},
          {"desc", 2000 + sceneid}, {"mode", exam ? 3 : 1}, {"passtimer", 95.5},
          {"sceneid", sceneid}, {"levelindex", 1}, {"busNum", 2}, {"copNum", 1}, {"limitCar", ""},
          {"lap", 2}, {"first_price", 300}, {"price", {10, 20, 30, 40}}, {"record", 50},
          {"advice_car", 3}, {"level_unlock_price", {1, 25}}, {"aiInfoId", {1, 0, 1}}};
}

// Type 2 rows are the ones listed as store products, type 1 rows are not. The description id is
// 4000 + id, and a carids of [-1] stands for all cars.
json goodRow(int id, int type, const char* item) {
  return {{"id", id},          {"good_type", type}, {"page", 1},       {"itemName", item},
          {"money", "$0.99"},  {"discount", ""},    {"cost", ""},      {"picid", id},
          {"price", 30},       {"coinsnum", 5000},  {"diamondnum", 0}, {"carids", {-1}},
          {"nosnum", 2},       {"removeads", false}, {"rebuy", true},  {"des", 4000 + id},
          {"temp", ""}};
}

// Fills each language column with the text and the column's own name, such as "Nova/Korean", so
// reading the wrong column shows up as a wrong string.
json textRow(int key, const std::string& english) {
  json row = {{"languageKey", key}};
  for (int lt = 0; lt < LanguageTypeCount; ++lt) {
    const char* lang = LanguageColumnName(static_cast<LanguageType>(lt));
    row[lang] = english + "/" + lang;
  }
  return row;
}

// Five small tables; each test changes what it needs before writing them.
std::map<std::string, json> fixtureTables() {
  // Row positions matter: the broken-table tests change rows by index and expect that index in the
  // message. Adding or moving a row here shifts them.
  std::map<std::string, json> t;
  t["PlayerConfigSheetSerializableSet"] = {
      {"PlayerConfigs",
       {{{"defaultcoins", 3000}, {"defaultdiamond", 10}, {"defaultnos", 3}, {"defaultcoinsByAds", 500},
         {"defaultnosByAds", 1}}}}};
  // Speed step s costs 100 * s and gives 160 + 10 * s, so step 3 is 300 for 190 and step 5 is 500
  // diamonds for 210. Car 0 fills rows 0 to 5, and cars 1, 2 and 3 follow in rows 6, 7 and 8.
  json cars = json::array();
  // Car 0: steps 0..5, the last one priced in diamonds; the purchase price is on the first row only.
  for (int s = 0; s < 6; ++s)
    cars.push_back(carRow(0, s, "C", s == 0 ? json{0, 1500} : json::array(), {s == 5 ? 1 : 0, 100 * s, 160 + 10 * s},
                          s == 0 ? json{0.0, 99.9, 3.5} : json{1.0, 7.0, 3.5 + s}));
  cars.push_back(carRow(1, 0, "SS", {1, 20}, {0, 0, 250}, {0.0, 0.0, 4.0}));
  // The lower-case class is wrong on purpose. It doesn't stop the table from loading;
  // GetCarInfoRate refuses it when asked.
  cars.push_back(carRow(2, 0, "ss", {0, 1}, {0, 0, 150}, {0.0, 0.0, 2.0}));
  cars.push_back(carRow(3, 0, "A", {0, 9000}, {0, 0, 220}, {0.0, 0.0, 3.0}));  // the maps' recommended car
  t["CarInfoConfigSheetSerializableSet"] = {{"CarInfoConfigs", cars}};
  t["GoodsInfoConfigSheetSerializableSet"] = {
      {"GoodsInfoConfigs",
       {goodRow(0, 2, "com.pelvorn.tarvix.coins1"), goodRow(1, 1, "Coin pack"), goodRow(2, 2, "remove.ads"),
        goodRow(3, 1, "super.gift"), goodRow(4, 2, "com.pelvorn.tarvix.gems1")}}};
  // Episode 0 ends with its exam; 3 and 4 have none; the last row decides the episode count.
  t["MapInfoConfigSheetSerializableSet"] = {
      {"MapInfoConfigs", {mapRow(0, false, 1), mapRow(0, true, 2), mapRow(3, false, 4), mapRow(4, false, 5)}}};
  // "Super" is no class either, and is likewise refused by GetAiCarData and not at load. The maps'
  // aiInfoId values point at these two rows.
  t["AiCarInfoConfigSheetSerializableSet"] = {
      {"AiCarInfoConfigs",
       {{{"id", 0}, {"carname", "AI_Viper"}, {"rate", "B"}, {"maxspeed", 182.5}, {"acc", 310}},
        {{"id", 1}, {"carname", "AI_Comet"}, {"rate", "Super"}, {"maxspeed", 200}, {"acc", 400}}}}};
  // One driver name per opponent on the fullest grid (3).
  t["AiCarNameSheetSerializableSet"] = {{"AiCarNames", {textRow(0, "Blaze"), textRow(1, "Nova"), textRow(2, "Rook")}}};
  return t;
}

// Gives each test its own asset root and a fresh copy of the tables. Nothing is on disk until the
// test calls writeAll() or writeText(), so changes to tables_ must come first.
class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run side by side out of each other's files; the
    // folder is cleared first in case an ended run left one under the same name.
    root_ = fs::temp_directory_path() / ("tarvix-tables-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    store_.setRoot(root_);
    tables_ = fixtureTables();
  }
  void TearDown() override { fs::remove_all(root_); }

  // Replaces the file if it is there. The stream is a temporary, closed at the end of the
  // statement, so the text is complete on disk before the next load.
  void writeText(const std::string& name, const std::string& text) {
    std::ofstream(root_ / "data" / (name + ".json"), std::ios::binary) << text;
  }
  // Writes what tables_ holds and deletes nothing: a table erased from the map is missing on disk
  // only if its file wasn't written before.
  void writeAll() {
    for (auto& [name, table] : tables_) writeText(name, table.dump(1));
  }
  json& rowsOfMaps() { return tables_["MapInfoConfigSheetSerializableSet"]["MapInfoConfigs"]; }

  fs::path root_;
  tx::ResourceStore store_;
  std::map<std::string, json> tables_;
};

// Car 0 ends at step 5, so steps 6 and 40 give step 5's 500 diamonds and 210. A negative step is
// not clamped but refused, like an unknown car.
TEST_F(GameDataTest, UpgradeStepPastTheHighestGivesTheHighest) {
  writeAll();
  GameDataGet data(store_);
  ASSERT_EQ(data.LoadError(), "");
  struct Case { int level; bool isCoins; int price; float value; };
  for (const Case& c : {Case{0, true, 0, 160}, Case{3, true, 300, 190}, Case{5, false, 500, 210},
                        Case{6, false, 500, 210}, Case{40, false, 500, 210}}) {
    SCOPED_TRACE(c.level);
    auto step = data.GetCarInfoSpeed(0, c.level);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->isCoins, c.isCoins);
    EXPECT_EQ(step->price, c.price);
    EXPECT_FLOAT_EQ(step->theValue, c.value);
  }
  EXPECT_FLOAT_EQ(data.GetCarInfoAcc(0, 2)->theValue, 320);
  // Step 9 falls back to step 5, whose brake price is 40 + 5.
  EXPECT_EQ(data.GetCarInfoBrake(0, 9)->price, 45);
  EXPECT_EQ(data.GetCarInfos(0).size(), 6u);
  EXPECT_EQ(data.GetCarInfos(0)[4].level, 4);

  // Capturing starts after the good lookups; the three failing ones below account for the three
  // errors.
  tx::LogCapture log;
  EXPECT_FALSE(data.GetCarInfoSpeed(0, -1));
  EXPECT_FALSE(data.GetCarInfoNos(42, 0));  // no such car
  EXPECT_TRUE(data.GetCarInfos(42).empty());
  EXPECT_EQ(log.count(tx::LogLevel::Error), 3);
}

// The same [currency, amount] layout appears with whole numbers for the purchase price and with
// decimals for nitro. There the price is cut, 99.9 to 99, while the value keeps its fraction, and
// a flag of 1.0 counts as 1.
TEST_F(GameDataTest, PriceArraysAndNitro) {
  writeAll();
  GameDataGet data(store_);
  auto coins = data.GetCarInfoCoinOrDiaAndPrice(0);
  ASSERT_TRUE(coins);
  EXPECT_TRUE(coins->isCoins);
  EXPECT_EQ(coins->price, 1500);
  auto diamonds = data.GetCarInfoCoinOrDiaAndPrice(1);
  ASSERT_TRUE(diamonds);
  EXPECT_FALSE(diamonds->isCoins);
  EXPECT_EQ(diamonds->price, 20);

  auto nos = data.GetCarInfoNos(0, 0);  // [0.0, 99.9, 3.5]
  ASSERT_TRUE(nos);
  EXPECT_TRUE(nos->isCoins);
  EXPECT_EQ(nos->price, 99);
  EXPECT_FLOAT_EQ(nos->theValue, 3.5f);
  EXPECT_FALSE(data.GetCarInfoNos(0, 1)->isCoins);  // flag 1.0
}

// Parsing allows no other case, no extra letter and no surrounding space, and CarLevelName gives
// the same text back. A row with a bad class yields no result and logs an error, one for the car
// and one for the opponent.
TEST_F(GameDataTest, ClassNamesAreExact) {
  for (auto [text, level] : std::vector<std::pair<const char*, CarLevel>>{
           {"C", CarLevel::C}, {"B", CarLevel::B}, {"A", CarLevel::A}, {"S", CarLevel::S}, {"SS", CarLevel::SS},
           {"SSS", CarLevel::SSS}}) {
    EXPECT_EQ(ParseCarLevel(text), level) << text;
    EXPECT_STREQ(CarLevelName(level), text);
  }
  for (const char* bad : {"ss", "SSSS", "", " C"}) EXPECT_FALSE(ParseCarLevel(bad)) << bad;

  writeAll();
  GameDataGet data(store_);
  EXPECT_EQ(data.GetCarInfoRate(1), CarLevel::SS);
  tx::LogCapture log;
  EXPECT_FALSE(data.GetCarInfoRate(2));  // "ss"
  EXPECT_FALSE(data.GetAiCarData(1));    // "Super"
  EXPECT_EQ(log.count(tx::LogLevel::Error), 2);
}

TEST_F(GameDataTest, MapsAndEpisodes) {
  writeAll();
  GameDataGet data(store_);
  EXPECT_EQ(data.MapCount(), 4);
  // The count is the last row's episode id plus one, so episodes 1 and 2 are counted although no
  // row has them. The map count is simply the number of rows, exams included.
  EXPECT_EQ(data.EpisodeCount(), 5);  // the last row's episode is 4

  // Map lookups go by row, not by scene or episode. Row 0 races on scene 1, hence the text ids
  // 1001 and 2001; its unlock price [1, 25] means diamonds, so the type is false.
  auto map = data.GetMapdata(0);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->price, (std::array<int, 3>{10, 20, 30}));
  EXPECT_FALSE(map->level_unlock_price_type);
  EXPECT_EQ(map->level_unlock_price, 25);
  EXPECT_EQ(map->aicount, 3);
  EXPECT_EQ(map->aiids, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(map->level_name, 1001);
  EXPECT_EQ(map->desc, 2001);
  EXPECT_EQ(map->mode, 1);
  EXPECT_FLOAT_EQ(map->passtimer, 95.5f);
  EXPECT_EQ(map->scene_name, "Harbor Loop");

  // Episode lookups go by episode id and read the exam row, here row 1 with scene 2. Its cost of
  // [1, 5] is 5 diamonds.
  auto exam = data.GetEpisodeData(0);
  ASSERT_TRUE(exam);
  EXPECT_EQ(exam->episode_name, 100);
  EXPECT_FALSE(exam->exam_price_type);
  EXPECT_EQ(exam->exam_price, 5);
  EXPECT_EQ(exam->exam_sceneid, 2);
  EXPECT_EQ(exam->exam_level_name, 1002);
  EXPECT_EQ(exam->exam_des, (std::vector<int>{3000, 3001}));
  EXPECT_EQ(exam->advice_car, 3);

  // An episode without an exam is a normal answer and stays silent, even for id 9 past the end. A
  // map index outside the rows, 4 or -1, is a caller's mistake and logs an error.
  tx::LogCapture log;
  EXPECT_FALSE(data.GetEpisodeData(3));  // no exam row: none, and not an error
  EXPECT_FALSE(data.GetEpisodeData(9));
  EXPECT_TRUE(log.entries().empty());
  EXPECT_FALSE(data.GetMapdata(4));
  EXPECT_FALSE(data.GetMapdata(-1));
  EXPECT_EQ(log.count(tx::LogLevel::Error), 2);
}

// The inner block ends the life of the GameDataGet, so the check after it sees Instance cleared by
// the destructor. Without the block the object would still be alive there.
TEST_F(GameDataTest, OpponentsPlayerAndInstance) {
  writeAll();
  {
    GameDataGet data(store_);
    EXPECT_EQ(GameDataGet::Instance, &data);
    auto ai = data.GetAiCarData(0);
    ASSERT_TRUE(ai);
    EXPECT_EQ(ai->carname, "AI_Viper");
    EXPECT_EQ(ai->cl, CarLevel::B);
    EXPECT_FLOAT_EQ(ai->maxspeed, 182.5f);
    EXPECT_FLOAT_EQ(ai->acc, 310);
    tx::LogCapture log;
    EXPECT_FALSE(data.GetAiCarData(2));
    EXPECT_EQ(log.count(tx::LogLevel::Error), 1);

    auto player = data.GetPlayerInfo();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->defaultcoins, 3000);
    EXPECT_EQ(player->defaultdiamond, 10);
    EXPECT_EQ(player->defaultnos, 3);
    EXPECT_EQ(player->defaultcoinsByAds, 500);
    EXPECT_EQ(player->defaultnosByAds, 1);
  }
  EXPECT_EQ(GameDataGet::Instance, nullptr);
}

TEST_F(GameDataTest, GoodsAndProducts) {
  writeAll();
  GameDataGet data(store_);
  EXPECT_EQ(data.GoodNum(), 5);
  // The type 2 goods, ids 0, 2 and 4, in table order; the names are passed on as they stand.
  EXPECT_EQ(data.GetProdductsForGooglePaly(),
            (std::vector<std::string>{"com.pelvorn.tarvix.coins1", "remove.ads", "com.pelvorn.tarvix.gems1"}));
  auto good = data.GetGoodInfo(3);
  ASSERT_TRUE(good);
  EXPECT_EQ(good->itemName, "super.gift");
  EXPECT_EQ(good->des, 4003);
  EXPECT_EQ(good->carids, (std::vector<int>{-1}));
  EXPECT_TRUE(good->rebuy);

  // 5 is the first id past the table. Each lookup gets its own capture, so each has to log the
  // message itself.
  for (int beyond : {5, 99, -1}) {
    tx::LogCapture log;
    EXPECT_FALSE(data.GetGoodInfo(beyond));
    EXPECT_TRUE(log.contains("超出___")) << beyond;
  }
}

using Tables = std::map<std::string, json>;

// A way to damage the tables and the message it must lead to. breakIt edits the parsed tables
// before they are written; raw maps a table name to text that then replaces its file, for damage
// that a json value can't express. error need only be contained in the report.
struct LoadFailure {
  const char* what;
  std::function<void(Tables&, std::map<std::string, std::string>& raw)> breakIt;
  std::string error;
};

TEST_F(GameDataTest, BrokenTableIsReportedWithFileRowAndColumn) {
  const std::string cars = "CarInfoConfigSheetSerializableSet", maps = "MapInfoConfigSheetSerializableSet";
  // Each table is an object with a single key, so its first value is the row array and the key
  // needn't be known.
  auto rowsOf = [](Tables& t, const std::string& name) -> json& { return t[name].begin().value(); };
  const std::vector<LoadFailure> cases = {
      {"missing column", [&](Tables& t, auto&) { rowsOf(t, cars)[3].erase("carAcc"); },
       R"(CarInfoConfigSheetSerializableSet.json: row 3, column "carAcc": missing (expected an int array))"},
      {"wrong type", [&](Tables& t, auto&) { rowsOf(t, cars)[3]["carAcc"] = "fast"; },
       R"(CarInfoConfigSheetSerializableSet.json: row 3, column "carAcc": expected an int array, found a string)"},
      {"car without purchase price", [&](Tables& t, auto&) { rowsOf(t, cars)[6]["price"] = {1}; },
       R"(CarInfoConfigSheetSerializableSet.json: row 6, column "price": the first row of car 1 needs [currency, amount], found 1 elements)"},
      {"short star prizes", [&](Tables& t, auto&) { rowsOf(t, maps)[2]["price"] = {5, 6}; },
       R"(MapInfoConfigSheetSerializableSet.json: row 2, column "price": expected at least 3 elements, found 2)"},
      {"exam without entry price", [&](Tables& t, auto&) { rowsOf(t, maps)[1]["exam_cost"] = json::array(); },
       R"(MapInfoConfigSheetSerializableSet.json: row 1, column "exam_cost": an exam row needs [currency, amount], found 0 elements)"},
      {"empty table", [&](Tables& t, auto&) { rowsOf(t, "PlayerConfigSheetSerializableSet") = json::array(); },
       "PlayerConfigSheetSerializableSet.json: the table has no rows"},
      {"bad JSON",
       [](Tables&, auto& raw) {
         // The error position counts from 1: the second comma is the tenth character of the second
         // line.
         raw["GoodsInfoConfigSheetSerializableSet"] = "{\"GoodsInfoConfigs\": [\n{\"id\": 0,,}]}";
       },
       "GoodsInfoConfigSheetSerializableSet.json: invalid JSON at line 2, column 10"},
      {"missing file", [](Tables& t, auto&) { t.erase("AiCarInfoConfigSheetSerializableSet"); },
       R"(no asset named "AiCarInfoConfigSheetSerializableSet")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is emptied for each case because writeAll() leaves old files alone; otherwise the
    // erased table of the "missing file" case would still be found from the case before.
    fs::remove_all(root_ / "data");
    fs::create_directories(root_ / "data");
    tables_ = fixtureTables();
    std::map<std::string, std::string> raw;
    c.breakIt(tables_, raw);
    writeAll();
    for (auto& [name, text] : raw) writeText(name, text);

    tx::LogCapture log;
    // The constructor has already tried to load, so LoadError() is filled; LoadAll() tries again
    // and must give the same message.
    GameDataGet data(store_);
    std::string error;
    EXPECT_FALSE(data.LoadAll(&error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_NE(data.LoadError().find(c.error), std::string::npos) << data.LoadError();
    // A second failing table would add a line. Tables that refer to the broken one, as maps do to
    // opponents, must therefore not add complaints of their own.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;  // the sound tables are not reported
    EXPECT_TRUE(log.contains(c.error));
  }
}

// Ids and counts stay within bounds, and rows point only at rows that exist; a table that breaks
// either is refused, naming the file, row and column.
TEST_F(GameDataTest, IdsCountsAndReferencesAreChecked) {
  const std::string cars = "CarInfoConfigSheetSerializableSet", maps = "MapInfoConfigSheetSerializableSet",
                    goods = "GoodsInfoConfigSheetSerializableSet";
  auto rowsOf = [](Tables& t, const std::string& name) -> json& { return t[name].begin().value(); };
  const std::string mapFile = maps + ".json: ";
  // Rows count from 0. Eight opponents break both the limit of 7 and the 3 driver names, and the
  // expected message shows that the length is checked first. In carids, -1 passes as the sole
  // element in the fixture, but at element 1 it is looked up as a car and refused.
  const std::vector<LoadFailure> cases = {
      {"episode id far past the bound", [&](Tables& t, auto&) { rowsOf(t, maps)[3]["episodeid"] = 50000000; },
       mapFile + R"(row 3, column "episodeid": 50000000 is out of range (0 to 49))"},
      {"negative episode id", [&](Tables& t, auto&) { rowsOf(t, maps)[0]["episodeid"] = -1; },
       mapFile + R"(row 0, column "episodeid": -1 is out of range (0 to 49))"},
      {"race mode", [&](Tables& t, auto&) { rowsOf(t, maps)[2]["mode"] = 4; },
       mapFile + R"(row 2, column "mode": 4 is out of range (0 to 3))"},
      {"no laps", [&](Tables& t, auto&) { rowsOf(t, maps)[1]["lap"] = 0; },
       mapFile + R"(row 1, column "lap": 0 is out of range (1 to 10))"},
      {"traffic", [&](Tables& t, auto&) { rowsOf(t, maps)[1]["copNum"] = 1000; },
       mapFile + R"(row 1, column "copNum": 1000 is out of range (0 to 20))"},
      {"exam lines", [&](Tables& t, auto&) { rowsOf(t, maps)[1]["exam_des"] = {3000, 3001, 3002, 3003}; },
       mapFile + R"(row 1, column "exam_des": expected at most 3 elements, found 4)"},
      {"more opponents than grid slots", [&](Tables& t, auto&) { rowsOf(t, maps)[2]["aiInfoId"] = json(std::vector<int>(8, 0)); },
       mapFile + R"(row 2, column "aiInfoId": expected at most 7 elements, found 8)"},
      {"more opponents than driver names", [&](Tables& t, auto&) { rowsOf(t, maps)[2]["aiInfoId"] = {0, 1, 0, 1}; },
       mapFile + R"(row 2, column "aiInfoId": 4 opponents, but the driver-name table has 3 names)"},
      {"opponent that is not a row", [&](Tables& t, auto&) { rowsOf(t, maps)[3]["aiInfoId"] = {0, 2}; },
       mapFile + R"(row 3, column "aiInfoId": opponent 2 is not a row of the opponent table (2 rows))"},
      {"recommended car that is not there", [&](Tables& t, auto&) { rowsOf(t, maps)[0]["advice_car"] = 7; },
       mapFile + R"(row 0, column "advice_car": car 7 is not in the car table)"},
      {"too many maps", [&](Tables& t, auto&) { rowsOf(t, maps) = json(std::vector<json>(501, rowsOf(t, maps)[0])); },
       mapFile + "row 500: the table holds at most 500 rows, found 501"},
      {"car id", [&](Tables& t, auto&) { rowsOf(t, cars)[6]["carid"] = 100; },
       cars + R"(.json: row 6, column "carid": 100 is out of range (0 to 99))"},
      {"too many upgrade steps",
       [&](Tables& t, auto&) {
         // Adds 25 copies to the 6 steps of car 0, making 31. The table had 9 rows, so the copies
         // fill rows 9 to 33, and row 33 is the one over the limit of 30.
         for (int s = 6; s < 31; ++s) rowsOf(t, cars).push_back(rowsOf(t, cars)[5]);
       },
       cars + R"(.json: row 33, column "carid": car 0 has more than 30 upgrade steps)"},
      {"goods id", [&](Tables& t, auto&) { rowsOf(t, goods)[2]["id"] = 200; },
       goods + R"(.json: row 2, column "id": 200 is out of range (0 to 199))"},
      {"goods unlocking a car that is not there", [&](Tables& t, auto&) { rowsOf(t, goods)[1]["carids"] = {2, 9}; },
       goods + R"(.json: row 1, column "carids": element 1: car 9 is not in the car table)"},
      {"every car, not first", [&](Tables& t, auto&) { rowsOf(t, goods)[1]["carids"] = {3, -1}; },
       goods + R"(.json: row 1, column "carids": element 1: car -1 is not in the car table)"},
      {"no driver names", [](Tables& t, auto&) { t.erase("AiCarNameSheetSerializableSet"); },
       R"(no asset named "AiCarNameSheetSerializableSet")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "data");
    fs::create_directories(root_ / "data");
    tables_ = fixtureTables();
    std::map<std::string, std::string> raw;
    c.breakIt(tables_, raw);
    writeAll();

    tx::LogCapture log;
    GameDataGet data(store_);
    EXPECT_NE(data.LoadError().find(c.error), std::string::npos) << data.LoadError();
    EXPECT_EQ(data.LoadError().find('\n'), std::string::npos) << data.LoadError();
    EXPECT_TRUE(log.contains(c.error));
    // If the refused table had been kept, this second call would succeed; instead it has to fail
    // with the same message.
    std::string again;
    EXPECT_FALSE(data.LoadAll(&again)) << "a refused table is not held";
    EXPECT_NE(again.find(c.error), std::string::npos) << again;
  }
}

TEST_F(GameDataTest, BrokenMapTableBuildsNoEpisodes) {
  // The episode count comes from the last row, so accepting this id would mean 50000001 episodes.
  // The table has to be refused before anything is sized by it, leaving both counts at 0.
  rowsOfMaps()[3]["episodeid"] = 50000000;
  writeAll();
  tx::LogCapture log;
  GameDataGet data(store_);
  EXPECT_FALSE(data.mapInfoSet);
  EXPECT_EQ(data.MapCount(), 0);
  EXPECT_EQ(data.EpisodeCount(), 0);
}

// Once the content has said which race scenes exist, every map must race on one of them.
TEST_F(GameDataTest, MapsRaceOnScenesAndLayoutsThatExist) {
  // The scenes are static and would otherwise apply to later tests in this process, whose maps may
  // not fit them. The destructor clears them on every way out of the test.
  struct Reset {
    ~Reset() { GameDataGet::SetRaceScenes(std::nullopt); }
  } reset;
  // Maps a scene number to how many layouts it has; the second argument holds errors met while
  // reading track assets. A count of 1 allows layout 0 alone, so maps with levelindex 1 need at
  // least 2.
  auto scenes = [](std::map<int, int> layouts, std::vector<std::string> errors = {}) {
    return RaceScenes{std::move(layouts), std::move(errors)};
  };
  const std::string mapFile = "MapInfoConfigSheetSerializableSet.json: ";
  struct Case {
    const char* what;
    RaceScenes scenes;
    std::string error;  // "" loads
  };
  // The fixture's maps race on scenes 1, 2, 4 and 5, layout 1 each.
  const std::vector<Case> cases = {
      {"every scene there", scenes({{1, 2}, {2, 2}, {4, 3}, {5, 2}, {6, 1}}), ""},
      {"scene missing", scenes({{1, 2}, {2, 2}, {5, 2}}),
       mapFile + R"(row 2, column "sceneid": race scene 4 is not there (its track asset is tracks/track4))"},
      {"layout missing", scenes({{1, 2}, {2, 1}, {4, 2}, {5, 2}}),
       mapFile + R"(row 1, column "levelindex": race scene 2 has 1 layout (0 to 0))"},
      {"broken track asset", scenes({{1, 2}, {2, 2}, {4, 2}, {5, 2}}, {"tracks/track6: invalid JSON at line 3, column 7"}),
       "tracks/track6: invalid JSON at line 3, column 7"},
  };
  // The files are the same for all cases; only the scenes differ, so one write is enough.
  writeAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before the GameDataGet is built, as its constructor checks the maps against the
    // scenes. Scene 6 in the first case shows that a scene no map uses is fine.
    GameDataGet::SetRaceScenes(c.scenes);
    GameDataGet data(store_);
    if (c.error.empty()) {
      EXPECT_EQ(data.LoadError(), "");
      EXPECT_EQ(data.MapCount(), 4);
    } else {
      // Compared whole, unlike in the table tests, so nothing else may be reported. A broken track
      // asset counts as a failure even though the four scenes the maps need are listed.
      EXPECT_EQ(data.LoadError(), c.error);
      EXPECT_FALSE(data.LoadAll());
    }
  }
  // Without a value the check is skipped altogether, whereas an empty set of scenes would still be
  // one to check against.
  GameDataGet::SetRaceScenes(std::nullopt);
  GameDataGet unchecked(store_);
  EXPECT_EQ(unchecked.LoadError(), "") << "without the content's scenes the maps are not checked against them";
}

TEST_F(GameDataTest, FailedTableLoadsOnTheNextQueryOnceFixed) {
  // Kept so that the same table can be written back later, once its absence has been seen.
  auto maps = tables_["MapInfoConfigSheetSerializableSet"];
  tables_.erase("MapInfoConfigSheetSerializableSet");
  writeAll();
  tx::LogCapture log;
  GameDataGet data(store_);
  EXPECT_FALSE(data.mapInfoSet);
  // One missing table doesn't hold back the others.
  EXPECT_TRUE(data.carInfoSet);
  EXPECT_EQ(data.MapCount(), 0);
  EXPECT_FALSE(data.GetMapdata(0));

  writeText("MapInfoConfigSheetSerializableSet", maps.dump());
  // The same GameDataGet picks up the repaired file: a query on a table that isn't held tries to
  // load it again, so no restart or explicit LoadAll() is needed.
  EXPECT_EQ(data.MapCount(), 4);
  std::string error;
  EXPECT_TRUE(data.LoadAll(&error));
  EXPECT_EQ(error, "");
}

// A table that refers to another is never held unchecked: while the opponent table is broken, the map
// table stays out however often it is asked for, and comes in once the opponents load again.
TEST_F(GameDataTest, TablesThatReferToABrokenTableStayOutUntilItLoads) {
  auto opponents = tables_["AiCarInfoConfigSheetSerializableSet"];
  writeAll();
  // Comes after writeAll(), which would overwrite the broken text with the sound table.
  writeText("AiCarInfoConfigSheetSerializableSet", "{ broken");
  tx::LogCapture log;
  GameDataGet data(store_);
  EXPECT_FALSE(data.aiInfoSet);
  EXPECT_FALSE(data.mapInfoSet);
  // Asked twice because each query tries the load again; a retry must not let the map table in
  // without the opponents to check it against.
  for (int asked = 0; asked < 2; ++asked) {
    EXPECT_EQ(data.MapCount(), 0);
    EXPECT_FALSE(data.GetMapdata(0));
    EXPECT_FALSE(data.mapInfoSet);
  }

  // The map file itself was sound all along, so mending the opponents is enough for LoadAll() to
  // bring in both.
  writeText("AiCarInfoConfigSheetSerializableSet", opponents.dump());
  std::string error;
  EXPECT_TRUE(data.LoadAll(&error)) << error;
  EXPECT_TRUE(data.aiInfoSet);
  EXPECT_EQ(data.MapCount(), 4);
}

// Loads text tables through LoadConfigTable directly, without a GameDataGet. Keys may have gaps
// (0, 1, 5), and row 2 is read by position while its languageKey stays 5.
TEST_F(GameDataTest, TextTablesCheckEveryLanguageColumn) {
  json rows = {textRow(0, "Initial"), textRow(1, "Front"), textRow(5, "Back")};
  writeText("LanguageSheetSerializableSet", json{{"Languages", rows}}.dump());
  auto set = LoadConfigTable<LanguageSheetSerializableSet>(store_);
  ASSERT_TRUE(set);
  ASSERT_EQ(set->Languages.size(), 3u);
  EXPECT_EQ(set->Languages[2].languageKey, 5);
  for (int lt = 0; lt < LanguageTypeCount; ++lt) {
    auto type = static_cast<LanguageType>(lt);
    EXPECT_EQ(set->Languages[2].Text(type), std::string("Back/") + LanguageColumnName(type));
  }
  EXPECT_FALSE(store_.isLoaded("LanguageSheetSerializableSet"));  // the raw data is released

  // The rows are damaged in two stages, each written to its own table: first row 1 lacks a
  // language, then that is restored and row 2 repeats the key of row 0. Each file therefore has a
  // single fault to report.
  rows[1].erase("Korean");
  writeText("AiCarNameSheetSerializableSet", json{{"AiCarNames", rows}}.dump());
  rows[1]["Korean"] = "x";
  rows[2]["languageKey"] = 0;
  writeText("DynamicLanguageSheetSerializableSet", json{{"DynamicLanguages", rows}}.dump());

  tx::LogCapture log;
  std::string error;
  EXPECT_FALSE(LoadConfigTable<AiCarNameSheetSerializableSet>(store_, &error));
  EXPECT_EQ(error, R"(AiCarNameSheetSerializableSet.json: row 1, column "Korean": missing (expected a string))");
  EXPECT_FALSE(LoadConfigTable<DynamicLanguageSheetSerializableSet>(store_, &error));
  EXPECT_EQ(error,
            R"(DynamicLanguageSheetSerializableSet.json: row 2, column "languageKey": duplicate value 0 (already in row 0))");
  EXPECT_EQ(log.count(tx::LogLevel::Error), 2);
}

// The shipped tables, once they are there.
TEST(GameDataContent, RealTablesLoadWithoutError) {
  const fs::path data = fs::path(TARVIX_ASSETS_DIR) / "data";
  // Skips rather than fails where the game's tables aren't installed, with the car table standing
  // for the whole set.
  if (!fs::exists(data / "CarInfoConfigSheetSerializableSet.json")) GTEST_SKIP() << "no game tables under " << data;
  tx::ResourceStore store;
  tx::LogCapture log;
  GameDataGet tables(store);
  std::string error;
  EXPECT_TRUE(tables.LoadAll(&error)) << error;
  EXPECT_GT(tables.MapCount(), 0);
  EXPECT_GT(tables.GoodNum(), 0);
  // load is auto because each instantiation returns its own table type. A text table that isn't
  // there is passed over, but one that is must load.
  auto textTable = [&](const char* name, auto load) {
    if (!fs::exists(data / (std::string(name) + ".json"))) return;
    std::string textError;
    EXPECT_TRUE(load(store, &textError)) << textError;
  };
  textTable("LanguageSheetSerializableSet", LoadConfigTable<LanguageSheetSerializableSet>);
  textTable("DynamicLanguageSheetSerializableSet", LoadConfigTable<DynamicLanguageSheetSerializableSet>);
  textTable("AiCarNameSheetSerializableSet", LoadConfigTable<AiCarNameSheetSerializableSet>);
  // Covers everything since the capture began, so even a warning from a table that did load fails
  // the test.
  EXPECT_EQ(log.count(tx::LogLevel::Warning), 0);
  EXPECT_EQ(log.count(tx::LogLevel::Error), 0);
}

}  // namespace
