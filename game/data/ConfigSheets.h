#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/TableReader.h"

// Row layouts of the game tables and of the text tables, and their containers. Each table is a
// data asset named after its container: {"<array field>": [ {row}, ... ]}, the columns in the
// order below.

// Players' start values; only the first row is used.
struct PlayerConfigSheet {
  int defaultcoins = 0;
  int defaultdiamond = 0;
  int defaultnos = 0;
  int defaultcoinsByAds = 0;
  int defaultnosByAds = 0;
};

// One row per car and upgrade step; a car's rows in table order are its steps 0, 1, 2, ...
struct CarInfoConfigSheet {
  int objid = 0;
  int carid = 0;
  int level = 0;
  std::string carname;
  std::string carname2;
  std::string rate;                // CarLevel name, read from the car's first row
  std::vector<int> price;          // [currency, amount], first row only
  std::vector<int> carMaxSpeed;    // [currency, price, value]
  std::vector<int> carAcc;         // [currency, price, value]
  std::vector<int> carBrake;       // [currency, price, value]
  std::vector<float> carNos;       // [currency, price, value]
};

// One row per shop item; queries index by row position, `id` keys the owned flag.
struct GoodsInfoConfigSheet {
  int id = 0;
  int good_type = 0;  // 1 bought with diamonds, 2 a real-money product
  int page = 0;       // 0 coins, 1 diamonds, 2 nitro, 3 gift packs
  std::string itemName;
  std::string money;
  std::string discount;
  std::string cost;
  int picid = 0;
  int price = 0;
  int coinsnum = 0;
  int diamondnum = 0;
  std::vector<int> carids;  // -1 first means every car
  int nosnum = 0;
  bool removeads = false;
  bool rebuy = false;
  int des = 0;
  std::string temp;
};

// One row per map (the map id is the row position), grouped by episode, each episode's exam last.
struct MapInfoConfigSheet {
  int episodeid = 0;
  int episode_name = 0;
  bool isexam = false;
  std::vector<int> exam_cost;  // exam rows: [currency, amount]
  int level_name = 0;
  std::string scene_name;
  std::vector<int> exam_des;  // exam rows: text ids of the requirement lines
  int desc = 0;
  int mode = 0;
  float passtimer = 0;
  int sceneid = 0;
  int levelindex = 0;
  int busNum = 0;
  int copNum = 0;
  std::string limitCar;
  int lap = 0;
  int first_price = 0;
  std::vector<int> price;  // coins for 1, 2, 3 stars
  int record = 0;
  int advice_car = 0;
  std::vector<int> level_unlock_price;  // [currency, amount]
  std::vector<int> aiInfoId;            // opponent row positions
};

// One row per opponent car (the opponent id is the row position).
struct AiCarInfoConfigSheet {
  int id = 0;
  std::string carname;
  std::string rate;
  float maxspeed = 0;
  float acc = 0;
};

// The languages of the text tables, in the order of their columns: each language's LanguageType
// value, which is also its column name, and its ISO 639 code (the desktop's locale picks the first
// language by it). A new language goes at the end; everything below follows from this list.
#define TX_TEXT_LANGUAGES(X) \
  X(English, "en")           \
  X(Chinese, "zh")           \
  X(French, "fr")            \
  X(Spainish, "es")          \
  X(Portuguese, "pt")        \
  X(German, "de")            \
  X(Russian, "ru")           \
  X(Arabic, "ar")            \
  X(Japanese, "ja")          \
  X(Korean, "ko")

enum class LanguageType {
#define TX_LANGUAGE_VALUE(name, code) name,
  TX_TEXT_LANGUAGES(TX_LANGUAGE_VALUE)
#undef TX_LANGUAGE_VALUE
};
#define TX_LANGUAGE_COUNT(name, code) +1
inline constexpr int LanguageTypeCount = 0 TX_TEXT_LANGUAGES(TX_LANGUAGE_COUNT);
#undef TX_LANGUAGE_COUNT
// The column name of a language ("Spainish"); nullptr for a value outside the enumeration.
const char* LanguageColumnName(LanguageType lt);
// The ISO 639 code of a language ("es"); nullptr for a value outside the enumeration.
const char* LanguageCode(LanguageType lt);

// The columns shared by the three text tables: a text id, then one text per language.
struct TextSheetRow {
  int languageKey = 0;
#define TX_LANGUAGE_FIELD(name, code) std::string name;
  TX_TEXT_LANGUAGES(TX_LANGUAGE_FIELD)
#undef TX_LANGUAGE_FIELD

  // The text in `lt`; an empty text for a value outside the enumeration.
  const std::string& Text(LanguageType lt) const;
};
struct LanguageSheet : TextSheetRow {};
struct DynamicLanguageSheet : TextSheetRow {};
struct AiCarNameSheet : TextSheetRow {};

#define TX_CONFIG_SET(SetName, RowName, Field)                                   \
  struct SetName {                                                               \
    using Row = RowName;                                                         \
    static constexpr const char* AssetName = #SetName;                           \
    static constexpr const char* ArrayField = #Field;                            \
    std::vector<RowName> Field;                                                  \
    std::vector<RowName>& rows() { return Field; }                               \
    const std::vector<RowName>& rows() const { return Field; }                   \
    static const tx::TableLayout<RowName>& Layout();                             \
  }

TX_CONFIG_SET(PlayerConfigSheetSerializableSet, PlayerConfigSheet, PlayerConfigs);
TX_CONFIG_SET(CarInfoConfigSheetSerializableSet, CarInfoConfigSheet, CarInfoConfigs);
TX_CONFIG_SET(GoodsInfoConfigSheetSerializableSet, GoodsInfoConfigSheet, GoodsInfoConfigs);
TX_CONFIG_SET(MapInfoConfigSheetSerializableSet, MapInfoConfigSheet, MapInfoConfigs);
TX_CONFIG_SET(AiCarInfoConfigSheetSerializableSet, AiCarInfoConfigSheet, AiCarInfoConfigs);
TX_CONFIG_SET(LanguageSheetSerializableSet, LanguageSheet, Languages);
TX_CONFIG_SET(DynamicLanguageSheetSerializableSet, DynamicLanguageSheet, DynamicLanguages);
TX_CONFIG_SET(AiCarNameSheetSerializableSet, AiCarNameSheet, AiCarNames);

#undef TX_CONFIG_SET

// Reads a container from a parsed data asset. On failure: none, and `error` (when given) names the
// file, the row and the column. Nothing is logged here.
template <class Set>
std::optional<Set> ReadConfigTable(const tx::DataAsset& asset, std::string* error);

// Loads the table named after the container from the store and reads it; the store's copy of the
// raw data is released afterwards. On failure: none, the error logged and (when given) in `error`.
template <class Set>
std::shared_ptr<const Set> LoadConfigTable(tx::ResourceStore& store, std::string* error = nullptr);
