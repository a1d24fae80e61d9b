/*
 * Turns parsed data assets into typed rows for the player, car, goods, map, opponent and text
 * tables. Each container's Layout() ties column names to row fields and their limits;
 * ReadConfigTable applies it and then runs checkRows for rules that depend on other cells or rows.
 * LoadConfigTable wraps that with fetching the asset, releasing it from the store and logging. The
 * language functions and the text layouts are expanded from the one TX_TEXT_LANGUAGES list, so a
 * language added there reaches them together.
 */
#include "game/data/ConfigSheets.h"

#include <map>
#include <set>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/data/TableBounds.h"

namespace {

namespace tb = table_bounds;

// Expands the language list into one column per language: X(French, "fr") becomes
// layout.column("French", &Row::French). The three text tables share it because their rows inherit
// the same fields from TextSheetRow.
template <class Row>
tx::TableLayout<Row> textLayout() {
  tx::TableLayout<Row> layout;
  layout.column("languageKey", &Row::languageKey, {.unique = true});
#define TX_LANGUAGE_COLUMN(name, code) layout.column(#name, &Row::name);
  TX_TEXT_LANGUAGES(TX_LANGUAGE_COLUMN)
#undef TX_LANGUAGE_COLUMN
  return layout;
}

// Checks a row layout cannot express; "" when the rows are sound.
template <class Set>
std::string checkRows(const Set&, const std::string&) {
  // Taken by tables without an overload of their own. The overloads below win as non-template
  // exact matches, but they must be declared before ReadConfigTable: one added after it would not
  // be found, and its table would land here unchecked.
  return {};
}

// Rows are counted per car id, so a car's rows need not stand together. For the car ids 0, 1, 0
// the counts before each row are 0, 0, 1: rows 0 and 1 must carry a price, row 2 may leave it
// empty.
std::string checkRows(const CarInfoConfigSheetSerializableSet& set, const std::string& label) {
  std::map<int, int> steps;  // car id -> rows so far
  for (size_t r = 0; r < set.CarInfoConfigs.size(); ++r) {
    const auto& row = set.CarInfoConfigs[r];
    // operator[] starts an unseen car at 0, which is what marks its first row below.
    int& count = steps[row.carid];
    // A car's purchase price is read from its first row only.
    if (count == 0 && row.price.size() < 2)
      return tx::table_detail::located(
          label, r, "price",
          fmt::format("the first row of car {} needs [currency, amount], found {} elements", row.carid, row.price.size()));
    // The layout's row limit covers the table as a whole; this catches one car taking more than
    // its share while others have fewer rows. The count is raised before comparing, so exactly
    // kUpgradeSteps rows still pass.
    if (++count > tb::kUpgradeSteps)
      return tx::table_detail::located(
          label, r, "carid", fmt::format("car {} has more than {} upgrade steps", row.carid, tb::kUpgradeSteps));
  }
  return {};
}

std::string checkRows(const MapInfoConfigSheetSerializableSet& set, const std::string& label) {
  // The exam row carries the entry price the episode record reads.
  for (size_t r = 0; r < set.MapInfoConfigs.size(); ++r) {
    const auto& row = set.MapInfoConfigs[r];
    // A minimum size on the column itself would hold ordinary maps to it too, and they may leave
    // exam_cost empty.
    if (row.isexam && row.exam_cost.size() < 2)
      return tx::table_detail::located(
          label, r, "exam_cost", fmt::format("an exam row needs [currency, amount], found {} elements", row.exam_cost.size()));
  }
  return {};
}

}  // namespace

// For French the macro yields a case that returns the literal "French". Literals last for the
// whole run, so the caller frees nothing.
const char* LanguageColumnName(LanguageType lt) {
  switch (lt) {
#define TX_LANGUAGE_CASE(name, code) \
  case LanguageType::name:           \
    return #name;
    TX_TEXT_LANGUAGES(TX_LANGUAGE_CASE)
#undef TX_LANGUAGE_CASE
  }
  // Reached by a number cast to the enumeration from outside it, such as 10 when the ten languages
  // are 0 to 9.
  return nullptr;
}

const char* LanguageCode(LanguageType lt) {
  switch (lt) {
#define TX_LANGUAGE_CASE(name, code) \
  case LanguageType::name:           \
    return code;
    TX_TEXT_LANGUAGES(TX_LANGUAGE_CASE)
#undef TX_LANGUAGE_CASE
  }
  return nullptr;
}

// Here the macro's name is the member itself, so the result refers into this row and must not
// outlive it. The static empty string gives the fallback something to refer to after the call
// returns.
const std::string& TextSheetRow::Text(LanguageType lt) const {
  static const std::string none;
  switch (lt) {
#define TX_LANGUAGE_CASE(name, code) \
  case LanguageType::name:           \
    return name;
    TX_TEXT_LANGUAGES(TX_LANGUAGE_CASE)
#undef TX_LANGUAGE_CASE
  }
  return none;
}

// Built on the first call and shared from then on, like the other layouts. It sets no limits on
// values or row count; GetPlayerInfo reads just the first row.
const tx::TableLayout<PlayerConfigSheet>& PlayerConfigSheetSerializableSet::Layout() {
  using R = PlayerConfigSheet;
  static const auto layout = tx::TableLayout<R>()
                                 .column("defaultcoins", &R::defaultcoins)
                                 .column("defaultdiamond", &R::defaultdiamond)
                                 .column("defaultnos", &R::defaultnos)
                                 .column("defaultcoinsByAds", &R::defaultcoinsByAds)
                                 .column("defaultnosByAds", &R::defaultnosByAds);
  return layout;
}

// The minimum of 3 on the upgrade columns matches upgradeStep, which reads elements 0, 1 and 2.
// price has no minimum here because only a car's first row needs one, which checkRows enforces.
const tx::TableLayout<CarInfoConfigSheet>& CarInfoConfigSheetSerializableSet::Layout() {
  using R = CarInfoConfigSheet;
  static const auto layout = tx::TableLayout<R>()
                                 .column("objid", &R::objid)
                                 .column("carid", &R::carid, {.min = 0, .max = tb::kCars - 1})
                                 .column("level", &R::level)
                                 .column("carname", &R::carname)
                                 .column("carname2", &R::carname2)
                                 .column("rate", &R::rate)
                                 .column("price", &R::price)
                                 .column("carMaxSpeed", &R::carMaxSpeed, {.minSize = 3})
                                 .column("carAcc", &R::carAcc, {.minSize = 3})
                                 .column("carBrake", &R::carBrake, {.minSize = 3})
                                 .column("carNos", &R::carNos, {.minSize = 3})
                                 .maxRows(tb::kCars * tb::kUpgradeSteps);
  return layout;
}

// The lower limit of carids is -1, not 0, to admit the marker for every car.
const tx::TableLayout<GoodsInfoConfigSheet>& GoodsInfoConfigSheetSerializableSet::Layout() {
  using R = GoodsInfoConfigSheet;
  static const auto layout = tx::TableLayout<R>()
                                 .column("id", &R::id, {.min = 0, .max = tb::kGoods - 1})
                                 .column("good_type", &R::good_type)
                                 .column("page", &R::page)
                                 .column("itemName", &R::itemName)
                                 .column("money", &R::money)
                                 .column("discount", &R::discount)
                                 .column("cost", &R::cost)
                                 .column("picid", &R::picid)
                                 .column("price", &R::price)
                                 .column("coinsnum", &R::coinsnum)
                                 .column("diamondnum", &R::diamondnum)
                                 .column("carids", &R::carids, {.min = -1, .max = tb::kCars - 1})
                                 .column("nosnum", &R::nosnum)
                                 .column("removeads", &R::removeads)
                                 .column("rebuy", &R::rebuy)
                                 .column("des", &R::des)
                                 .column("temp", &R::temp)
                                 .maxRows(tb::kGoods);
  return layout;
}

// In aiInfoId the size limit bounds how many opponents a map has, min and max bound each id. The
// maximum follows from the largest opponent table allowed, so an id can pass here and still lie
// beyond the rows of a shorter one; GameDataGet passes the loaded table to CheckMapReferences. The
// minimum sizes of price and level_unlock_price cover the elements GetMapdata indexes.
const tx::TableLayout<MapInfoConfigSheet>& MapInfoConfigSheetSerializableSet::Layout() {
  using R = MapInfoConfigSheet;
  static const auto layout = tx::TableLayout<R>()
                                 .column("episodeid", &R::episodeid, {.min = 0, .max = tb::kEpisodes - 1})
                                 .column("episode_name", &R::episode_name)
                                 .column("isexam", &R::isexam)
                                 .column("exam_cost", &R::exam_cost)
                                 .column("level_name", &R::level_name)
                                 .column("scene_name", &R::scene_name)
                                 .column("exam_des", &R::exam_des, {.maxSize = tb::kExamLines})
                                 .column("desc", &R::desc)
                                 .column("mode", &R::mode, {.min = 0, .max = 3})  // a GameMode
                                 .column("passtimer", &R::passtimer)
                                 .column("sceneid", &R::sceneid, {.min = 1, .max = tb::kSceneIds})
                                 .column("levelindex", &R::levelindex, {.min = 0, .max = tb::kLayoutsPerScene - 1})
                                 .column("busNum", &R::busNum, {.min = 0, .max = tb::kTrafficCars})
                                 .column("copNum", &R::copNum, {.min = 0, .max = tb::kTrafficCars})
                                 .column("limitCar", &R::limitCar)
                                 .column("lap", &R::lap, {.min = 1, .max = tb::kLaps})
                                 .column("first_price", &R::first_price)
                                 .column("price", &R::price, {.minSize = 3})
                                 .column("record", &R::record)
                                 .column("advice_car", &R::advice_car)
                                 .column("level_unlock_price", &R::level_unlock_price, {.minSize = 2})
                                 .column("aiInfoId", &R::aiInfoId,
                                         {.maxSize = tb::kOpponentsPerMap, .min = 0, .max = tb::kOpponents - 1})
                                 .maxRows(tb::kMaps);
  return layout;
}

// rate stays plain text here. ParseCarLevel turns it into a class when an opponent is queried, so
// this layout does not stop a misspelt one.
const tx::TableLayout<AiCarInfoConfigSheet>& AiCarInfoConfigSheetSerializableSet::Layout() {
  using R = AiCarInfoConfigSheet;
  static const auto layout = tx::TableLayout<R>()
                                 .column("id", &R::id)
                                 .column("carname", &R::carname)
                                 .column("rate", &R::rate)
                                 .column("maxspeed", &R::maxspeed)
                                 .column("acc", &R::acc)
                                 .maxRows(tb::kOpponents);
  return layout;
}

// Each text table keeps its own layout object, since a layout is typed by its row even where the
// columns are the same.
const tx::TableLayout<LanguageSheet>& LanguageSheetSerializableSet::Layout() {
  static const auto layout = textLayout<LanguageSheet>();
  return layout;
}

const tx::TableLayout<DynamicLanguageSheet>& DynamicLanguageSheetSerializableSet::Layout() {
  static const auto layout = textLayout<DynamicLanguageSheet>();
  return layout;
}

const tx::TableLayout<AiCarNameSheet>& AiCarNameSheetSerializableSet::Layout() {
  static const auto layout = textLayout<AiCarNameSheet>();
  return layout;
}

// checkRows runs only on rows the layout accepted, so the layout's error comes first. On success
// `error` is left as it was; LoadConfigTable is the one that clears it.
template <class Set>
std::optional<Set> ReadConfigTable(const tx::DataAsset& asset, std::string* error) {
  auto read = tx::readTable(asset, Set::ArrayField, Set::Layout());
  std::string problem = read.error;
  Set set;
  if (problem.empty()) {
    // checkRows takes the whole container, so the rows move in before it runs.
    set.rows() = std::move(read.rows);
    problem = checkRows(set, asset.label());
  }
  if (!problem.empty()) {
    if (error) *error = std::move(problem);
    return std::nullopt;
  }
  return set;
}

// A failure is not remembered: the next call starts again with store.load.
template <class Set>
std::shared_ptr<const Set> LoadConfigTable(tx::ResourceStore& store, std::string* error) {
  std::string problem;
  // AssetName is the container's type name turned into text, so renaming the struct changes which
  // asset is asked for.
  auto asset = store.load<tx::DataAsset>(Set::AssetName, problem);  // the store logs its own failures
  if (!asset) {
    if (error) *error = problem;
    return nullptr;
  }
  store.unload(Set::AssetName);  // the typed rows are what we keep
  auto set = ReadConfigTable<Set>(*asset, &problem);
  // ReadConfigTable does not log, so its failure is logged here, unlike the store's above, which
  // would then appear twice.
  if (!set) {
    tx::Log::error(problem);
    if (error) *error = problem;
    return nullptr;
  }
  if (error) error->clear();
  return std::make_shared<const Set>(std::move(*set));
}

// The template bodies live in this source file, so other sources can link only against the
// instances made here. A new container needs its line below as well as its Layout().
#define TX_INSTANTIATE(SetName)                                                                     \
  template std::optional<SetName> ReadConfigTable<SetName>(const tx::DataAsset&, std::string*); \
  template std::shared_ptr<const SetName> LoadConfigTable<SetName>(tx::ResourceStore&, std::string*);

TX_INSTANTIATE(PlayerConfigSheetSerializableSet)
TX_INSTANTIATE(CarInfoConfigSheetSerializableSet)
TX_INSTANTIATE(GoodsInfoConfigSheetSerializableSet)
TX_INSTANTIATE(MapInfoConfigSheetSerializableSet)
TX_INSTANTIATE(AiCarInfoConfigSheetSerializableSet)
TX_INSTANTIATE(LanguageSheetSerializableSet)
TX_INSTANTIATE(DynamicLanguageSheetSerializableSet)
TX_INSTANTIATE(AiCarNameSheetSerializableSet)

#undef TX_INSTANTIATE
