/*
 * Answers queries about start values, cars, goods, maps and opponents from tables held in shared
 * pointers. A query first calls its Init method, which loads the table if its slot is empty; init
 * then runs checkReferences, which can empty the goods or map slot again. Queries therefore test
 * the slot, and a table that failed is tried again by the next query needing it. Maps, goods and
 * opponents are addressed by row position, cars by scanning for their id. The known race scenes
 * are shared by all instances and have to be set before construction for the first load to check
 * against them.
 */
#include "game/data/GameDataGet.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/data/TableReferences.h"

namespace {

// One value for the whole program, created on first use, so it can be set before a GameDataGet
// exists.
std::optional<RaceScenes>& raceScenes() {
  static std::optional<RaceScenes> scenes;
  return scenes;
}

// The line break goes before a further line, not after each: "a" then "b" gives "a\nb", with no
// break at the end.
void appendLine(std::string* error, const std::string& line) {
  if (!error) return;
  if (!error->empty()) *error += '\n';
  *error += line;
}

// A name's position is its CarLevel value, "SS" at 4 being CarLevel::SS. Both conversions below
// rely on this, so a new class must go into the enumeration and this array at the same place.
constexpr std::array<const char*, 6> kCarLevelNames = {"C", "B", "A", "S", "SS", "SSS"};

// Two overloads, because the nitro column holds floats and the other upgrade columns ints;
// upgradeStep picks one by its element type. Zero means coins, anything else the other currency.
bool isCoinsFlag(int flag) { return flag == 0; }
bool isCoinsFlag(float flag) { return flag == 0.0f; }

int wholePrice(int price) { return price; }
int wholePrice(float price) {
  // Nitro prices are floats in the table; the price is the whole part.
  double t = std::trunc(static_cast<double>(price));
  // Converting an out-of-range double to int is undefined, so large values are clamped first:
  // 3000000000 becomes 2147483647 with a 32-bit int. The comparison is made in double, which holds
  // that limit exactly where float would round it.
  if (t > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (t < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

// Reads one step of one upgrade column, chosen by the member pointer; columnName serves only the
// error message. `rows` must be in table order, as a row's position is its step.
template <class T>
std::optional<CarUpData> upgradeStep(const std::vector<const CarInfoConfigSheet*>& rows, int carid, int level,
                                     std::vector<T> CarInfoConfigSheet::*column, const char* columnName) {
  if (rows.empty()) return std::nullopt;  // logged by carRows
  // Tested before the cast below, which would turn -1 into a huge number and so into the highest
  // step.
  if (level < 0) {
    tx::Log::error(fmt::format("GameDataGet: car {} has no upgrade step {}", carid, level));
    return std::nullopt;
  }
  // Past the highest step: the highest step, so a finished property still shows its price and value.
  size_t step = std::min(static_cast<size_t>(level), rows.size() - 1);
  const auto& values = rows[step]->*column;
  if (values.size() < 3) {
    tx::Log::error(fmt::format("GameDataGet: car {} step {} column \"{}\" has {} elements, needs 3", carid, step,
                               columnName, values.size()));
    return std::nullopt;
  }
  CarUpData data;
  data.isCoins = isCoinsFlag(values[0]);
  data.price = wholePrice(values[1]);
  data.theValue = static_cast<float>(values[2]);
  return data;
}

}  // namespace

// The whole text must match, case included: "SS" gives SS, while "ss" and an empty text give none.
std::optional<CarLevel> ParseCarLevel(std::string_view name) {
  for (size_t i = 0; i < kCarLevelNames.size(); ++i)
    if (name == kCarLevelNames[i]) return static_cast<CarLevel>(i);
  return std::nullopt;
}

// A negative value becomes huge as size_t, so the one comparison covers both ends. The fallback is
// an empty text, not null.
const char* CarLevelName(CarLevel cl) {
  auto i = static_cast<size_t>(cl);
  return i < kCarLevelNames.size() ? kCarLevelNames[i] : "";
}

// A broken table does not stop construction; its failure stays in loadError_. A later instance
// takes over Instance from an earlier one.
GameDataGet::GameDataGet(tx::ResourceStore& store) : store_(store) {
  Instance = this;
  LoadAll(&loadError_);
}

GameDataGet::~GameDataGet() {
  // If B was made after A, destroying A leaves Instance at B. Destroying B clears it and does not
  // bring A back.
  if (Instance == this) Instance = nullptr;
}

// Only stores the scenes. Maps already held are not looked at again until some table is next
// loaded.
void GameDataGet::SetRaceScenes(std::optional<RaceScenes> scenes) { raceScenes() = std::move(scenes); }
const std::optional<RaceScenes>& GameDataGet::KnownRaceScenes() { return raceScenes(); }

// The result is false when the load or a reference check fails, but true does not promise a filled
// slot: checkReferences may have emptied it while it waits for another table. Callers that need
// the rows must look at the slot.
template <class Set>
bool GameDataGet::init(std::shared_ptr<const Set>& slot, std::string* error) {
  if (slot) return true;
  std::string problem;
  auto set = LoadConfigTable<Set>(store_, &problem);
  if (set && set->rows().empty()) {
    // Every game table is required; an empty one would only fail later, query by query.
    problem = fmt::format("{}.json: the table has no rows", Set::AssetName);
    tx::Log::error(problem);
    set.reset();
  }
  if (!set) {
    appendLine(error, problem);
    return false;
  }
  // The slot is filled before the check because checkReferences works on the members, not on a set
  // passed to it.
  slot = std::move(set);
  return checkReferences(error);
}

// Runs after each table that loads, and checks goods and maps together, whichever of them is held
// at that moment.
bool GameDataGet::checkReferences(std::string* error) {
  auto fail = [&](const std::string& problem) {
    tx::Log::error(problem);
    appendLine(error, problem);
    return false;
  };
  // A table that refers to others is held only once those are there to check it against. The tables it
  // refers to load first (LoadAll), so this keeps it out only while one of them is broken, which is
  // reported already: the table waits without a report of its own and loads once they do.
  if (mapInfoSet && (!carInfoSet || !aiInfoSet)) mapInfoSet.reset();
  if (goodInfoSet && !carInfoSet) goodInfoSet.reset();
  // With nothing left that refers to other tables, the names table need not be loaded.
  if (!mapInfoSet && !goodInfoSet) return true;
  bool ok = true;
  // The pointers borrow from the held sets for this call. The car table is there by now, but
  // opponents can be null when only the goods table is held, as goods do not wait for it.
  TableTargets targets;
  targets.cars = carInfoSet.get();
  targets.opponents = aiInfoSet.get();
  // Only the count is needed here; the localisation keeps the names.
  std::string namesProblem;
  auto names = LoadConfigTable<AiCarNameSheetSerializableSet>(store_, &namesProblem);
  if (!names && mapInfoSet) {
    mapInfoSet.reset();  // its opponents cannot be named
    // LoadConfigTable has logged this already, so it goes only into the caller's text; `fail`
    // would log it twice.
    appendLine(error, namesProblem);
    return false;
  }
  targets.driverNames = names ? names->rows().size() : 0;
  const auto& scenes = raceScenes();
  if (scenes) targets.raceScenes = &*scenes;

  // `fail` stands left of && so that it runs even when ok is already false, and a bad map table
  // does not keep the goods from being checked and reported.
  if (mapInfoSet)
    if (std::string problem = CheckMapReferences(*mapInfoSet, targets); !problem.empty()) {
      mapInfoSet.reset();
      ok = fail(problem) && ok;
    }
  if (goodInfoSet)
    if (std::string problem = CheckGoodsReferences(*goodInfoSet, targets); !problem.empty()) {
      goodInfoSet.reset();
      ok = fail(problem) && ok;
    }
  return ok;
}

// With a broken car table the goods and maps still load, but checkReferences drops both without a
// message, so `error` holds one line, for the car table, and the result is false. A broken race
// scene also makes the result false, even if the five tables load.
bool GameDataGet::LoadAll(std::string* error) {
  std::string problems;
  bool ok = true;
  // A broken track asset is a race scene that cannot load (logged when the content found it); named
  // first, as the maps that race there fail because of it.
  if (const auto& scenes = raceScenes())
    for (const std::string& broken : scenes->errors) {
      appendLine(&problems, broken);
      ok = false;
    }
  // The tables others refer to come first, so the goods and maps are checked as they load.
  ok = init(playerInfoSet, &problems) && ok;
  // init stands left of &&, so a failure above does not skip this load and the report covers the
  // remaining tables too.
  ok = init(carInfoSet, &problems) && ok;
  ok = init(aiInfoSet, &problems) && ok;
  ok = init(goodInfoSet, &problems) && ok;
  ok = init(mapInfoSet, &problems) && ok;
  // Replaces whatever the caller's text held, leaving it empty after a full success.
  if (error) *error = std::move(problems);
  return ok;
}

// These pass no error text, so failures reach the log only, and the queries find out from the
// slot.
void GameDataGet::InitPlayerInfo() { init(playerInfoSet, nullptr); }
void GameDataGet::InitCarInfo() { init(carInfoSet, nullptr); }
// The car table is not loaded from here. While it is missing, checkReferences empties the goods
// slot again; maps wait in the same way for cars and opponents.
void GameDataGet::InitGoodInfo() { init(goodInfoSet, nullptr); }
void GameDataGet::InitMapInfo() { init(mapInfoSet, nullptr); }
void GameDataGet::InitAiInfo() { init(aiInfoSet, nullptr); }

std::optional<PlayerInfo> GameDataGet::GetPlayerInfo() {
  InitPlayerInfo();
  if (!playerInfoSet) return std::nullopt;  // the failed load was logged
  // front() has a row to return because init rejects empty tables.
  const auto& row = playerInfoSet->PlayerConfigs.front();
  // Filled by position, so the order must follow PlayerInfo; two ints swapped would still compile.
  return PlayerInfo{row.defaultcoins, row.defaultdiamond, row.defaultnos, row.defaultcoinsByAds, row.defaultnosByAds};
}

// Keeps table order, which makes the position in the result the upgrade step: with car ids 0, 1,
// 0, car 0 has row 0 as step 0 and row 2 as step 1. The pointers go into carInfoSet and must not
// outlive it.
std::vector<const CarInfoConfigSheet*> GameDataGet::carRows(int carid) {
  InitCarInfo();
  std::vector<const CarInfoConfigSheet*> rows;
  if (!carInfoSet) return rows;  // the failed load was logged
  for (const auto& row : carInfoSet->CarInfoConfigs)
    if (row.carid == carid) rows.push_back(&row);
  if (rows.empty()) tx::Log::error(fmt::format("GameDataGet: car {} has no rows in the car table", carid));
  return rows;
}

// Copies the rows, so the result does not depend on the table staying loaded.
std::vector<CarInfoConfigSheet> GameDataGet::GetCarInfos(int carid) {
  std::vector<CarInfoConfigSheet> copies;
  for (const auto* row : carRows(carid)) copies.push_back(*row);
  return copies;
}

std::optional<CarLevel> GameDataGet::GetCarInfoRate(int carid) {
  auto rows = carRows(carid);
  if (rows.empty()) return std::nullopt;
  // The class comes from the car's first row; later steps may hold anything there.
  auto cl = ParseCarLevel(rows.front()->rate);
  if (!cl) tx::Log::error(fmt::format("GameDataGet: car {} has the unknown class \"{}\"", carid, rows.front()->rate));
  return cl;
}

std::optional<CarPrice> GameDataGet::GetCarInfoCoinOrDiaAndPrice(int carid) {
  auto rows = carRows(carid);
  if (rows.empty()) return std::nullopt;
  const auto& price = rows.front()->price;
  if (price.size() < 2) {
    tx::Log::error(fmt::format("GameDataGet: car {} price has {} elements, needs 2", carid, price.size()));
    return std::nullopt;
  }
  // A price of [0, 500] gives 500 coins; any other first element makes isCoins false.
  return CarPrice{isCoinsFlag(price[0]), price[1]};
}

std::optional<CarUpData> GameDataGet::GetCarInfoSpeed(int carid, int level) {
  return upgradeStep(carRows(carid), carid, level, &CarInfoConfigSheet::carMaxSpeed, "carMaxSpeed");
}
std::optional<CarUpData> GameDataGet::GetCarInfoAcc(int carid, int level) {
  return upgradeStep(carRows(carid), carid, level, &CarInfoConfigSheet::carAcc, "carAcc");
}
std::optional<CarUpData> GameDataGet::GetCarInfoBrake(int carid, int level) {
  return upgradeStep(carRows(carid), carid, level, &CarInfoConfigSheet::carBrake, "carBrake");
}
// The float column: [1, 250.9, 3.5] gives isCoins false, price 250 and theValue 3.5.
std::optional<CarUpData> GameDataGet::GetCarInfoNos(int carid, int level) {
  return upgradeStep(carRows(carid), carid, level, &CarInfoConfigSheet::carNos, "carNos");
}

int GameDataGet::MapCount() {
  InitMapInfo();
  return mapInfoSet ? static_cast<int>(mapInfoSet->MapInfoConfigs.size()) : 0;
}

int GameDataGet::EpisodeCount() {
  InitMapInfo();
  if (!mapInfoSet) return 0;
  // Relies on episodes numbered from 0 and rows grouped in rising order: a last row of episode 4
  // gives 5.
  return mapInfoSet->MapInfoConfigs.back().episodeid + 1;
}

std::optional<MapData> GameDataGet::GetMapdata(int byMapid) {
  InitMapInfo();
  if (!mapInfoSet) return std::nullopt;
  const auto& rows = mapInfoSet->MapInfoConfigs;
  if (byMapid < 0 || static_cast<size_t>(byMapid) >= rows.size()) {
    tx::Log::error(fmt::format("GameDataGet: no map {} (the map table has {} rows)", byMapid, rows.size()));
    return std::nullopt;
  }
  const auto& row = rows[byMapid];
  // Guards the fixed indexes used below, 0 to 2 and 0 to 1.
  if (row.price.size() < 3 || row.level_unlock_price.size() < 2) {
    tx::Log::error(fmt::format("GameDataGet: map {} has a short price or level_unlock_price", byMapid));
    return std::nullopt;
  }
  MapData d;
  d.episodeid = row.episodeid;
  d.isexam = row.isexam;
  d.episode_name = row.episode_name;
  d.level_name = row.level_name;
  d.scene_name = row.scene_name;
  d.desc = row.desc;
  d.mode = row.mode;
  d.sceneid = row.sceneid;
  d.levelindex = row.levelindex;
  d.passtimer = row.passtimer;
  d.lap = row.lap;
  d.busNum = row.busNum;
  d.copNum = row.copNum;
  d.first_price = row.first_price;
  d.record = row.record;
  d.price = {row.price[0], row.price[1], row.price[2]};
  d.advice_car = row.advice_car;
  d.level_unlock_price_type = isCoinsFlag(row.level_unlock_price[0]);
  d.level_unlock_price = row.level_unlock_price[1];
  // aicount repeats the length of aiids, so the two must be set from the same list.
  d.aicount = static_cast<int>(row.aiInfoId.size());
  d.aiids = row.aiInfoId;
  return d;
}

// The first exam row of the episode decides; if its cost is short, the search ends there instead
// of trying another row.
std::optional<EpisodeData> GameDataGet::GetEpisodeData(int byEpisodeDataId) {
  InitMapInfo();
  if (!mapInfoSet) return std::nullopt;
  for (const auto& row : mapInfoSet->MapInfoConfigs) {
    if (row.episodeid != byEpisodeDataId || !row.isexam) continue;
    if (row.exam_cost.size() < 2) {
      tx::Log::error(fmt::format("GameDataGet: the exam of episode {} has no [currency, amount] price", byEpisodeDataId));
      return std::nullopt;
    }
    EpisodeData d;
    d.episode_name = row.episode_name;
    d.exam_price_type = isCoinsFlag(row.exam_cost[0]);
    d.exam_price = row.exam_cost[1];
    d.exam_des = row.exam_des;
    d.exam_sceneid = row.sceneid;
    d.exam_scene_name = row.scene_name;
    d.exam_level_name = row.level_name;
    d.advice_car = row.advice_car;
    return d;
  }
  // An episode id that does not exist ends here too, without a log line.
  return std::nullopt;  // an episode without an exam row is not an error
}

std::optional<AiCardData> GameDataGet::GetAiCarData(int byaiid) {
  InitAiInfo();
  if (!aiInfoSet) return std::nullopt;
  const auto& rows = aiInfoSet->AiCarInfoConfigs;
  if (byaiid < 0 || static_cast<size_t>(byaiid) >= rows.size()) {
    tx::Log::error(fmt::format("GameDataGet: no opponent {} (the opponent table has {} rows)", byaiid, rows.size()));
    return std::nullopt;
  }
  const auto& row = rows[byaiid];
  auto cl = ParseCarLevel(row.rate);
  // An unknown class yields no record, so it cannot pass for the default class C.
  if (!cl) {
    tx::Log::error(fmt::format("GameDataGet: opponent {} has the unknown class \"{}\"", byaiid, row.rate));
    return std::nullopt;
  }
  return AiCardData{row.carname, *cl, row.maxspeed, row.acc};
}

// Ids for GetGoodInfo run from 0 to one less than this; 0 also stands for a table that is not
// held.
int GameDataGet::GoodNum() {
  InitGoodInfo();
  return goodInfoSet ? static_cast<int>(goodInfoSet->GoodsInfoConfigs.size()) : 0;
}

std::optional<GoodInfo> GameDataGet::GetGoodInfo(int bygoodid) {
  InitGoodInfo();
  if (!goodInfoSet) return std::nullopt;
  const auto& rows = goodInfoSet->GoodsInfoConfigs;
  if (bygoodid < 0 || static_cast<size_t>(bygoodid) >= rows.size()) {
    tx::Log::error("超出___");
    return std::nullopt;
  }
  const auto& r = rows[bygoodid];
  // Filled by position in the order of GoodInfo. The id in the record is the table's own column
  // and can differ from bygoodid, which is a row position.
  return GoodInfo{r.id,         r.good_type, r.page,  r.itemName, r.money,  r.discount,  r.cost, r.picid,
                  r.price,      r.coinsnum,  r.diamondnum, r.carids, r.nosnum, r.removeads, r.rebuy, r.des};
}

// The result is empty both when no item is of type 2 and when the table is not held.
std::vector<std::string> GameDataGet::GetProdductsForGooglePaly() {
  InitGoodInfo();
  std::vector<std::string> ids;
  if (!goodInfoSet) return ids;
  for (const auto& row : goodInfoSet->GoodsInfoConfigs)
    if (row.good_type == 2) ids.push_back(row.itemName);
  return ids;
}
