// Text tables in the chosen language and the components that show them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Text.h"
#include "game/data/Set.h"
#include "game/data/TextLuangerManager.h"

namespace {

// Checks text lookup by tag, id and driver name, the retexting of components when the language
// changes, the choice of a first language and the reporting of broken tables. The fixture below
// resets the engine, points the global resource store at test records, loads a scene and starts in
// English; tests with components then step a frame so that these register. The language and the
// registered components are static state of TextLuangerManager, so it is cleared before and after
// a test. The remaining suites need no scene: they use plain codes, an in-memory preference store,
// or temporary copies of the shipped tables.
class LocalisationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::ResourceStore::get().reset();
    tx::ResourceStore::get().setRoot(TARVIX_TEST_DATA "/records");
    tx::engine().registerScene("S", [](tx::Scene&) {});
    // widget() creates its objects in activeScene(), so a scene has to be loaded before a test
    // body runs.
    tx::engine().loadScene("S");
    tx::engine().frame(0.02f);
    // Drops components registered by an earlier test. The engine reset has taken their scene away,
    // and a later language change would otherwise still reach for them.
    TextLuangerManager::Clear();
    TextLuangerManager::InitDicByLuange(LanguageType::English);
  }
  void TearDown() override {
    TextLuangerManager::Clear();
    tx::Engine::reset();
  }

  // The Text goes on first so that C shares an object with it from the start; textOf() later
  // reaches that same Text through C.
  template <class C>
  C* widget(const char* name) {
    tx::SceneObject* o = tx::engine().activeScene()->createObject(name);
    o->addComponent<tx::Text>();
    return o->addComponent<C>();
  }
  static std::string textOf(tx::Component* c) { return c->getComponent<tx::Text>()->text(); }
};

TEST_F(LocalisationTest, LooksUpTagsIdsAndDriverNames) {
  // value_or("") turns an absent entry into an ordinary failed comparison instead of reading an
  // empty optional.
  EXPECT_EQ(TextLuangerManager::GetStringByTag(TextTag::Coin).value_or(""), "tag3");
  EXPECT_EQ(TextLuangerManager::GetStringById(9).value_or(""), "nine");
  EXPECT_FALSE(TextLuangerManager::GetStringById(12345).has_value());
  ASSERT_EQ(TextLuangerManager::aiRacerName.size(), 2u);
  EXPECT_EQ(TextLuangerManager::aiRacerName[1], "Nova");
  // No Clear() comes between the two languages: loading the second replaces both the tag texts and
  // the driver names of the first.
  TextLuangerManager::InitDicByLuange(LanguageType::Chinese);
  EXPECT_EQ(TextLuangerManager::GetStringByTag(TextTag::Coin).value_or(""), "标签3");
  EXPECT_EQ(TextLuangerManager::aiRacerName[0], "烈焰");
}

TEST_F(LocalisationTest, JoinsSeveralIdsWithLineBreaks) {
  auto* t = widget<UIWjTextInt>("desc");
  t->Init(std::vector<int>{5, 9});
  tx::engine().frame(0.02f);  // registers itself before its first frame
  EXPECT_EQ(textOf(t), "five\nnine");
}

TEST_F(LocalisationTest, LanguageChangeRetextsRegisteredComponents) {
  auto* tag = widget<UIWjTextTag>("coin");
  tag->textTag = TextTag::Coin;
  auto* id = widget<UIWjTextInt>("name");
  id->Init(100);
  auto* manual = widget<UIWjTextTag>("manual");
  // Must be set before the first frame, since registration happens there. An unregistered
  // component gets no text from that frame and none from the language change below.
  manual->startRegister = false;
  manual->textTag = TextTag::Gift;
  tx::engine().frame(0.02f);
  EXPECT_EQ(textOf(tag), "tag3");
  EXPECT_EQ(textOf(id), "Episode One");
  EXPECT_EQ(textOf(manual), "");

  // No frame is stepped after this call, so the new texts have to be written inside it.
  TextLuangerManager::ChangeLuanage(LanguageType::Chinese);
  EXPECT_EQ(textOf(tag), "标签3");
  EXPECT_EQ(textOf(id), "第一章");
  EXPECT_EQ(textOf(manual), "");
}

TEST_F(LocalisationTest, ClearForgetsComponentsOfThePreviousScene) {
  auto* tag = widget<UIWjTextTag>("coin");
  tag->textTag = TextTag::Coin;
  tx::engine().frame(0.02f);
  // Clear() forgets the registration but leaves the shown text alone, so "tag3" stays on screen
  // even after the Chinese table is loaded.
  TextLuangerManager::Clear();
  TextLuangerManager::ChangeLuanage(LanguageType::Chinese);
  EXPECT_EQ(textOf(tag), "tag3");
}

TEST_F(LocalisationTest, AbsentIdIsLoggedAndLeavesTheText) {
  auto* t = widget<UIWjTextInt>("bad");
  t->Init(777);
  // The capture starts after Init(777) and before the frame, so the error it finds was logged by
  // the frame, when the component looks up its text.
  tx::LogCapture log;
  tx::engine().frame(0.02f);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "777"));
  EXPECT_EQ(textOf(t), "");
}

TEST(LanguageCodes, EachTextColumnHasItsCodeAndNothingElseMatches) {
  const std::pair<const char*, LanguageType> known[] = {
      {"en", LanguageType::English},    {"zh", LanguageType::Chinese}, {"fr", LanguageType::French},
      {"es", LanguageType::Spainish},   {"pt", LanguageType::Portuguese}, {"de", LanguageType::German},
      {"ru", LanguageType::Russian},    {"ar", LanguageType::Arabic},  {"ja", LanguageType::Japanese},
      {"ko", LanguageType::Korean}};
  for (const auto& [code, lt] : known) EXPECT_EQ(LanguageForCode(code), lt) << code;
  // Matching is exact: upper case, a longer code or a region suffix such as "zh_CN" gives no
  // language, so a caller has to pass the bare two-letter form.
  for (const char* other : {"", "sv", "EN", "eng", "zh_CN", "C"}) EXPECT_FALSE(LanguageForCode(other)) << other;
}

// The desktop chooses on the first start only; after that the stored value is the player's.
TEST(FirstLanguage, TheDesktopPicksOnTheFirstStartAndTheStoredChoiceWins) {
  struct Case {
    const char* desktop;
    std::optional<int> stored;
    int expected;
  } cases[] = {
      {"fr", std::nullopt, 2},  {"ko", std::nullopt, 9}, {"en", std::nullopt, 0},
      {"sv", std::nullopt, 1},  {"", std::nullopt, 1},   // no match: the table's default
      {"fr", 0, 0},             {"", 5, 5},             {"de", 1, 1},
  };
  for (const auto& c : cases) {
    // Each row needs an empty store, or the language stored by the row before would count as the
    // player's choice.
    tx::PrefStore::openInMemory();
    // Tests whether a value is present, not whether it is nonzero. In {"fr", 0, 0} the stored 0 is
    // a real choice and must win over the 2 that "fr" would give.
    if (c.stored) tx::PrefStore::get().setInt(Set::STR_LANGUAGE, *c.stored);
    Set::PickFirstLanguage(c.desktop);
    EXPECT_EQ(Set().Language(), c.expected) << "desktop '" << c.desktop << "'";
    // A second start on another desktop keeps what the first one stored.
    Set::PickFirstLanguage("ja");
    EXPECT_EQ(Set().Language(), c.expected) << "desktop '" << c.desktop << "'";
  }
  tx::PrefStore::close();
}

// The text tables are required: a fault in one is found at boot, with its file, row and column.
class TextTablesCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory;
    // remove_all then clears what an earlier run with the same id may have left.
    dir_ = std::filesystem::temp_directory_path() / ("tarvix-text-tables-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
    for (const char* name : kTables)
      std::filesystem::copy_file(std::string(TARVIX_ASSETS_DIR) + "/data/" + name + ".json",
                                 dir_ / "data" / (std::string(name) + ".json"));
    // CheckTables() takes its store as an argument, so this private one can point at the copies
    // without moving the root of the global store.
    store_.setRoot(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Rewrites one copied table in place. The reading stream is a temporary that closes at the end
  // of its statement, before the same path is opened for truncation.
  void edit(const char* table, const std::function<void(nlohmann::json&)>& change) {
    auto path = dir_ / "data" / (std::string(table) + ".json");
    auto j = nlohmann::json::parse(std::ifstream(path));
    change(j);
    std::ofstream(path, std::ios::trunc) << j.dump();
  }

  // Names without extension; SetUp() adds ".json". A table that CheckTables() requires must be
  // listed here, or it will be absent from the temporary directory.
  static constexpr const char* kTables[] = {"LanguageSheetSerializableSet", "DynamicLanguageSheetSerializableSet",
                                            "AiCarNameSheetSerializableSet"};
  std::filesystem::path dir_;
  tx::ResourceStore store_;
};

// An empty string means that no fault was found.
TEST_F(TextTablesCheckTest, TheShippedTablesAreSound) { EXPECT_EQ(TextLuangerManager::CheckTables(store_), ""); }

TEST_F(TextTablesCheckTest, AFaultNamesItsFileRowAndColumn) {
  struct Case {
    const char* table;
    std::function<void(nlohmann::json&)> change;
    // Every part must occur somewhere in the message, in no fixed order. Rows count from zero, so
    // changing element 5 of the array expects "row 5".
    std::vector<std::string> said;
  } cases[] = {
      {"LanguageSheetSerializableSet", [](nlohmann::json& j) { j["Languages"][5]["French"] = 12; },
       {"LanguageSheetSerializableSet.json", "row 5", "French"}},
      {"LanguageSheetSerializableSet", [](nlohmann::json& j) { j["Languages"][7].erase("Korean"); },
       {"LanguageSheetSerializableSet.json", "row 7", "Korean"}},
      {"LanguageSheetSerializableSet", [](nlohmann::json& j) { j["Languages"][9]["languageKey"] = 8; },
       {"LanguageSheetSerializableSet.json", "row 9", "languageKey", "duplicate"}},
      {"LanguageSheetSerializableSet", [](nlohmann::json& j) { j["Languages"][3]["languageKey"] = 4000; },
       {"LanguageSheetSerializableSet.json", "row 3", "languageKey", "4000"}},
      // A table written before its last tag was added.
      {"LanguageSheetSerializableSet", [](nlohmann::json& j) { j["Languages"].erase(j["Languages"].size() - 1); },
       {"LanguageSheetSerializableSet.json", std::to_string(TextTagCount - 1),
        textTagName(static_cast<TextTag>(TextTagCount - 1))}},
      {"DynamicLanguageSheetSerializableSet", [](nlohmann::json& j) { j["DynamicLanguages"][2]["German"] = nullptr; },
       {"DynamicLanguageSheetSerializableSet.json", "row 2", "German"}},
      {"AiCarNameSheetSerializableSet", [](nlohmann::json& j) { j["AiCarNames"][1]["Arabic"] = true; },
       {"AiCarNameSheetSerializableSet.json", "row 1", "Arabic"}},
  };
  for (const auto& c : cases) {
    // Restores clean copies for each row of the table. Otherwise faults would pile up, and the
    // message could name one left by an earlier row.
    TearDown();
    SetUp();
    edit(c.table, c.change);
    tx::LogCapture log;
    std::string error = TextLuangerManager::CheckTables(store_);
    for (const auto& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << part << " in: " << error;
  }
}

}  // namespace
