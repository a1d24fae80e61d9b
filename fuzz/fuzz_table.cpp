// The table loader and validator, and the game-data queries over whatever they accept.
//
// Input: the first line names a table (its container, "CarInfoConfigSheetSerializableSet"); the
// rest is that table's file. The file is written into a private resource root and loaded by the
// store's own JSON loader; the other game tables are the shipped ones. Then every GameDataGet query
// runs over the result; a text table's rows are read in every language, as the text manager does.
#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/assets/ResourceStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/data/ConfigSheets.h"
#include "game/data/GameDataGet.h"
#include "game/data/TextTag.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// Queries over ids taken from the table are capped, so one input stays a fraction of a second;
// fewer while a table is refused, as then every query reads the refused file again.
size_t maxIdsQueried = 64;

// The tables an input may stand for. `slot` is the GameDataGet table to read again for it: its own,
// or for the opponent names the map table, whose opponents are checked against them.
using Slot = void (*)(GameDataGet&);
struct Table {
  const char* name;
  Slot slot;  // none: only the text manager reads it
  bool texts;
};
constexpr Table kTables[] = {
    {PlayerConfigSheetSerializableSet::AssetName, [](GameDataGet& g) { g.playerInfoSet.reset(); }, false},
    {CarInfoConfigSheetSerializableSet::AssetName, [](GameDataGet& g) { g.carInfoSet.reset(); }, false},
    {GoodsInfoConfigSheetSerializableSet::AssetName, [](GameDataGet& g) { g.goodInfoSet.reset(); }, false},
    {MapInfoConfigSheetSerializableSet::AssetName, [](GameDataGet& g) { g.mapInfoSet.reset(); }, false},
    {AiCarInfoConfigSheetSerializableSet::AssetName, [](GameDataGet& g) { g.aiInfoSet.reset(); }, false},
    {LanguageSheetSerializableSet::AssetName, nullptr, true},
    {DynamicLanguageSheetSerializableSet::AssetName, nullptr, true},
    {AiCarNameSheetSerializableSet::AssetName, [](GameDataGet& g) { g.mapInfoSet.reset(); }, true},
};

// A private store over a private root (the process-wide one stays as it was); every table but the
// fuzzed one comes parsed from the shipped assets through a factory, so only the input is a file.
// One GameDataGet lives across inputs, as in the game, and reads again only what an input touched.
class Tables {
 public:
  Tables() : root_(scratchDir() / "tables") {
    fs::create_directories(root_ / "data");
    tx::ResourceStore shipped;  // the built-in assets folder
    for (const Table& t : kTables) {
      std::string error;
      auto asset = shipped.load<tx::DataAsset>(t.name, error);
      if (!asset) {
        std::fprintf(stderr, "fuzz: the shipped table %s cannot be read: %s\n", t.name, error.c_str());
        std::abort();
      }
      shipped_[t.name] = asset;
    }
    install("", "");
    GameDataGet* held = GameDataGet::Instance;
    game_ = std::make_unique<GameDataGet>(store_);
    GameDataGet::Instance = held;
  }

  // Drops what the last input and this one stand for, so the next load reads them again.
  GameDataGet& gameFor(const Table& table) {
    if (last_ && last_->slot) last_->slot(*game_);
    if (table.slot) table.slot(*game_);
    last_ = &table;
    return *game_;
  }

  // The store with `fuzzed` as a file holding `file` and the other tables as factories; with no
  // name, every table is the shipped one.
  tx::ResourceStore& install(const std::string& fuzzed, std::string_view file) {
    if (!fuzzed.empty())
      std::ofstream(root_ / "data" / (fuzzed + ".json"), std::ios::binary | std::ios::trunc)
          .write(file.data(), static_cast<std::streamsize>(file.size()));
    store_.reset();
    store_.setRoot(root_);
    for (const auto& [name, asset] : shipped_) {
      if (name == fuzzed) continue;
      store_.registerFactory(name, [asset = asset](const std::string&) { return asset; });
    }
    return store_;
  }

 private:
  fs::path root_;
  tx::ResourceStore store_;
  std::map<std::string, std::shared_ptr<tx::DataAsset>> shipped_;
  std::unique_ptr<GameDataGet> game_;
  const Table* last_ = nullptr;
};

const Table* tableNamed(std::string_view name) {
  for (const Table& t : kTables)
    if (name == t.name) return &t;
  return nullptr;
}

// Ids worth asking about: those the rows use (capped), and the edges around them.
std::vector<int> idsAround(std::set<int> ids, int count) {
  for (int edge : {-1, 0, count, INT_MIN, INT_MAX}) ids.insert(edge);
  std::vector<int> out(ids.begin(), ids.end());
  if (out.size() > maxIdsQueried) out.resize(maxIdsQueried);
  return out;
}

// The queries. With `sound` (every table held: loaded, and no reference broken) each query must
// answer for every row it is about; otherwise the queries only must not fail, whatever is missing.
void queryPlayer(GameDataGet& data, bool sound) {
  auto info = data.GetPlayerInfo();
  if (sound) check(info.has_value(), "a loaded player table answers");
}

void queryCars(GameDataGet& data, bool sound) {
  std::set<int> carids;
  size_t rows = 0;
  if (data.carInfoSet) {
    rows = data.carInfoSet->CarInfoConfigs.size();
    for (const auto& r : data.carInfoSet->CarInfoConfigs) carids.insert(r.carid);
  }
  for (int carid : idsAround(carids, static_cast<int>(carids.size()))) {
    const bool known = sound && carids.count(carid) != 0;
    const bool unknown = sound && carids.count(carid) == 0;
    if (sound) check(data.GetCarInfos(carid).empty() == unknown, "a car of the table has rows, no other car has");
    data.GetCarInfoRate(carid);
    // The validator asks every car's first row for [currency, amount].
    auto price = data.GetCarInfoCoinOrDiaAndPrice(carid);
    if (known) check(price.has_value(), "a car of the table has a price");
    using Step = std::optional<CarUpData> (GameDataGet::*)(int, int);
    for (Step step : {&GameDataGet::GetCarInfoSpeed, &GameDataGet::GetCarInfoAcc, &GameDataGet::GetCarInfoBrake,
                      &GameDataGet::GetCarInfoNos}) {
      for (int level : {-1, 0, 1, static_cast<int>(rows), INT_MAX}) {
        auto got = (data.*step)(carid, level);
        // Upgrade columns hold at least [currency, price, value] on every row.
        if (known && level >= 0) check(got.has_value(), "a car of the table has every upgrade step");
        if (level < 0 || unknown) check(!got.has_value(), "no upgrade step below 0 nor of a car not in the table");
      }
    }
  }
}

void queryMaps(GameDataGet& data, bool sound) {
  const int maps = data.MapCount();
  data.EpisodeCount();
  for (int id : idsAround({}, maps)) {
    auto map = data.GetMapdata(id);
    if (sound) check(map.has_value() == (id >= 0 && id < maps), "every map row answers, nothing else does");
  }
  for (int id = 0; id < maps && static_cast<size_t>(id) < maxIdsQueried; ++id) data.GetMapdata(id);
  std::set<int> episodes, examEpisodes, opponents;
  if (data.mapInfoSet)
    for (const auto& r : data.mapInfoSet->MapInfoConfigs) {
      episodes.insert(r.episodeid);
      if (r.isexam) examEpisodes.insert(r.episodeid);
      opponents.insert(r.aiInfoId.begin(), r.aiInfoId.end());
    }
  for (int e : idsAround(episodes, static_cast<int>(episodes.size()))) {
    auto episode = data.GetEpisodeData(e);
    // The validator asks every exam row for its [currency, amount] entry price.
    if (sound) check(episode.has_value() == (examEpisodes.count(e) != 0), "an episode with an exam row has its data");
  }
  // The opponents the maps name, as a race start asks for them.
  const int ais = data.aiInfoSet ? static_cast<int>(data.aiInfoSet->AiCarInfoConfigs.size()) : 0;
  for (int id : idsAround(opponents, ais)) data.GetAiCarData(id);
}

void queryOpponents(GameDataGet& data, bool sound) {
  const int n = data.aiInfoSet ? static_cast<int>(data.aiInfoSet->AiCarInfoConfigs.size()) : 0;
  for (int id = 0; id < n && static_cast<size_t>(id) < maxIdsQueried; ++id) data.GetAiCarData(id);
  for (int id : idsAround({}, n)) {
    auto ai = data.GetAiCarData(id);
    if (sound && (id < 0 || id >= n)) check(!ai.has_value(), "no opponent outside the table");
  }
}

void queryGoods(GameDataGet& data, bool sound) {
  const int n = data.GoodNum();
  for (int id = 0; id < n && static_cast<size_t>(id) < maxIdsQueried; ++id) {
    auto good = data.GetGoodInfo(id);
    if (sound) check(good.has_value(), "every goods row answers");
  }
  for (int id : idsAround({}, n)) {
    auto good = data.GetGoodInfo(id);
    if (sound && (id < 0 || id >= n)) check(!good.has_value(), "no goods outside the table");
  }
  auto products = data.GetProdductsForGooglePaly();
  if (sound) check(products.size() <= static_cast<size_t>(n), "the products are goods rows");
}

template <class Set>
void readTexts(tx::ResourceStore& store) {
  std::string error;
  auto set = LoadConfigTable<Set>(store, &error);
  if (!set) {
    check(error.find(std::string(Set::AssetName) + ".json") != std::string::npos, "the error names the file", error);
    return;
  }
  std::set<int> keys;
  for (const auto& row : set->rows()) {
    check(keys.insert(row.languageKey).second, "text ids are unique");
    textTagName(static_cast<TextTag>(row.languageKey));
    for (int lt = -1; lt <= LanguageTypeCount; ++lt) {
      const std::string& text = row.Text(static_cast<LanguageType>(lt));
      if (lt < 0 || lt >= LanguageTypeCount) check(text.empty(), "no text outside the languages");
    }
  }
}

void queryTexts(std::string_view name, tx::ResourceStore& store) {
  if (name == LanguageSheetSerializableSet::AssetName) readTexts<LanguageSheetSerializableSet>(store);
  if (name == DynamicLanguageSheetSerializableSet::AssetName) readTexts<DynamicLanguageSheetSerializableSet>(store);
  if (name == AiCarNameSheetSerializableSet::AssetName) readTexts<AiCarNameSheetSerializableSet>(store);
}

}  // namespace

int tableInput(const uint8_t* data, size_t size) {
  silenceLog();
  static Tables tables;

  const std::string_view input = asText(data, size);
  const size_t eol = input.find('\n');
  if (eol == std::string_view::npos) return 0;
  const Table* table = tableNamed(input.substr(0, eol));
  if (!table) return 0;
  const std::string_view file = input.substr(eol + 1);
  tx::ResourceStore& store = tables.install(table->name, file);

  if (table->texts) queryTexts(table->name, store);
  if (!table->slot) return 0;
  // The queries publish their instance; whoever held it gets it back.
  struct KeepInstance {
    GameDataGet* held = GameDataGet::Instance;
    ~KeepInstance() { GameDataGet::Instance = held; }
  } keep;
  GameDataGet& game = tables.gameFor(*table);
  GameDataGet::Instance = &game;
  std::string error;
  game.LoadAll(&error);
  // Each failure has an error line naming a table's file (and the row and column where they apply).
  for (size_t at = 0; at < error.size();) {
    size_t end = std::min(error.find('\n', at), error.size());
    std::string_view line = std::string_view(error).substr(at, end - at);
    check(std::any_of(std::begin(kTables), std::end(kTables),
                      [&](const Table& t) { return line.find(std::string(t.name) + ".json") != line.npos; }),
          "each error line names a table's file", line);
    at = end + 1;
  }
  // Held, every table stays as it is through the queries; a missing one is read again by each.
  const bool sound = game.playerInfoSet && game.carInfoSet && game.goodInfoSet && game.mapInfoSet && game.aiInfoSet;
  if (error.empty()) check(sound, "a load without error holds every table");
  maxIdsQueried = sound ? 64 : 8;
  queryPlayer(game, sound);
  queryCars(game, sound);
  queryMaps(game, sound);
  queryOpponents(game, sound);
  queryGoods(game, sound);
  return 0;
}

}  // namespace fuzz

TARVIX_FUZZ_ENTRY(fuzz::tableInput)
