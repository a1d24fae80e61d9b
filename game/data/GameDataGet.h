#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ResourceStore.h"
#include "game/data/ConfigSheets.h"
#include "game/data/RaceScenes.h"

// Class of a car or an opponent.
enum class CarLevel { C = 0, B = 1, A = 2, S = 3, SS = 4, SSS = 5 };

// The CarLevel named exactly `name` ("SS"); none for any other text.
std::optional<CarLevel> ParseCarLevel(std::string_view name);
const char* CarLevelName(CarLevel cl);

// Records made fresh by each query; the caller owns them.
struct PlayerInfo {
  int defaultcoins = 0;
  int defaultdiamond = 0;
  int defaultnos = 0;
  int defaultcoinsByAds = 0;
  int defaultnosByAds = 0;
};

struct CarPrice {
  bool isCoins = false;
  int price = 0;
};

struct CarUpData {
  bool isCoins = false;
  int price = 0;
  float theValue = 0;
};

struct MapData {
  int episodeid = 0;
  bool isexam = false;
  int episode_name = 0;
  int level_name = 0;
  std::string scene_name;
  int desc = 0;
  int mode = 0;
  int sceneid = 0;
  int levelindex = 0;
  float passtimer = 0;
  int lap = 0;
  int busNum = 0;
  int copNum = 0;
  int first_price = 0;
  int record = 0;
  std::array<int, 3> price{};  // coins for 1, 2, 3 stars
  int advice_car = 0;
  bool level_unlock_price_type = false;  // true: coins
  int level_unlock_price = 0;
  int aicount = 0;
  std::vector<int> aiids;
};

struct EpisodeData {
  int episode_name = 0;
  bool exam_price_type = false;  // true: coins
  int exam_price = 0;
  int exam_sceneid = 0;
  int exam_level_name = 0;
  std::string exam_scene_name;
  std::vector<int> exam_des;
  int advice_car = 0;
};

struct AiCardData {
  std::string carname;
  CarLevel cl = CarLevel::C;
  float maxspeed = 0;
  float acc = 0;
};

struct AiCar {
  AiCar() = default;
  AiCar(std::string carname, CarLevel cl, float maxspeed, float acc)
      : carname(std::move(carname)), cl(cl), maxspeed(maxspeed), acc(acc) {}
  std::string carname;
  CarLevel cl = CarLevel::C;
  float maxspeed = 0;
  float acc = 0;
};

struct GoodInfo {
  int id = 0;
  int good_type = 0;
  int page = 0;
  std::string itemName;
  std::string money;
  std::string discount;
  std::string cost;
  int picid = 0;
  int price = 0;
  int coinsnum = 0;
  int diamondnum = 0;
  std::vector<int> carids;
  int nosnum = 0;
  bool removeads = false;
  bool rebuy = false;
  int des = 0;
};

// The one access point of the non-text game tables. Each table is loaded once, on first need;
// every query first makes sure its table is there. A query that cannot be answered (table not
// loaded, id outside the table, unknown class name) logs an error and yields none.
class GameDataGet {
 public:
  static inline GameDataGet* Instance = nullptr;

  // Publishes the instance and loads the player, car, goods, map and opponent tables, in that order.
  // Tables come from `store` (tests hand in a store rooted at a folder of small tables).
  explicit GameDataGet(tx::ResourceStore& store = tx::ResourceStore::get());
  ~GameDataGet();
  GameDataGet(const GameDataGet&) = delete;
  GameDataGet& operator=(const GameDataGet&) = delete;

  // The race scenes the content registered; from then on every load checks the maps' scenes and
  // layouts against them and reports their broken track assets. None (the default): not checked.
  static void SetRaceScenes(std::optional<RaceScenes> scenes);
  static const std::optional<RaceScenes>& KnownRaceScenes();

  // Loads whatever is not loaded yet. True when all five tables are loaded (and hold rows) and point
  // only at what exists; otherwise `error` gets one line per failure, each naming the file (and row
  // and column where they apply). A table with a broken reference is not held.
  bool LoadAll(std::string* error = nullptr);
  // The failures of the load the constructor ran; empty when every table loaded.
  const std::string& LoadError() const { return loadError_; }

  void InitPlayerInfo();
  void InitCarInfo();
  void InitGoodInfo();
  void InitMapInfo();
  void InitAiInfo();

  std::optional<PlayerInfo> GetPlayerInfo();

  std::vector<CarInfoConfigSheet> GetCarInfos(int carid);
  std::optional<CarLevel> GetCarInfoRate(int carid);
  std::optional<CarPrice> GetCarInfoCoinOrDiaAndPrice(int carid);
  // Step `level` of a property; a level past the highest step gives the highest step.
  std::optional<CarUpData> GetCarInfoSpeed(int carid, int level);
  std::optional<CarUpData> GetCarInfoAcc(int carid, int level);
  std::optional<CarUpData> GetCarInfoBrake(int carid, int level);
  std::optional<CarUpData> GetCarInfoNos(int carid, int level);

  int MapCount();
  int EpisodeCount();
  std::optional<MapData> GetMapdata(int byMapid);
  // From the episode's exam row; none when the episode has none.
  std::optional<EpisodeData> GetEpisodeData(int byEpisodeDataId);

  std::optional<AiCardData> GetAiCarData(int byaiid);

  int GoodNum();
  std::optional<GoodInfo> GetGoodInfo(int bygoodid);
  // Product ids (item names) of the real-money goods, in table order.
  std::vector<std::string> GetProdductsForGooglePaly();

  std::shared_ptr<const PlayerConfigSheetSerializableSet> playerInfoSet;
  std::shared_ptr<const CarInfoConfigSheetSerializableSet> carInfoSet;
  std::shared_ptr<const GoodsInfoConfigSheetSerializableSet> goodInfoSet;
  std::shared_ptr<const MapInfoConfigSheetSerializableSet> mapInfoSet;
  std::shared_ptr<const AiCarInfoConfigSheetSerializableSet> aiInfoSet;

 private:
  template <class Set>
  bool init(std::shared_ptr<const Set>& slot, std::string* error);
  // Once all five tables are there: their references between each other and to the race scenes.
  bool checkReferences(std::string* error);
  std::vector<const CarInfoConfigSheet*> carRows(int carid);

  tx::ResourceStore& store_;
  std::string loadError_;
};
