/*
 * Runs the resource store against real files in a temporary folder tree. The fixture creates an
 * assets folder with a data subfolder and makes it the store's root; each test then writes small
 * files, loads them by names without an extension, and checks the returned pointer, the cache
 * count, the error text and the captured log. A log capture has to exist before the load it
 * observes. Failed loads are expected to come back as null with a message, so the tests read the
 * error string and the log rather than catch exceptions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/assets/DataAsset.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// A second asset type beside DataAsset, so that typed loads can be told apart: a JSON file asked
// for as a TextAsset must give null.
struct TextAsset : tx::Asset {
  std::string text;
};

class ResourceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together make the folder unique, so test processes running side by
    // side do not delete each other's files.
    base_ = fs::temp_directory_path() /
            ("tarvix-store-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left under the same name, since stale files would change
    // which names resolve.
    fs::remove_all(base_);
    // The root sits one level below base_, so a test can place a file outside the root and still
    // have TearDown delete it.
    root_ = base_ / "assets";
    fs::create_directories(root_ / "data");
    store_.setRoot(root_);
  }
  void TearDown() override { fs::remove_all(base_); }

  // The path is taken relative to the root and missing parent folders are created. The stream is a
  // temporary, so the file is flushed and closed when the statement ends, before a load can
  // follow. Binary mode keeps newlines as written.
  void write(const fs::path& relative, const std::string& text) {
    fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  fs::path base_, root_;
  tx::ResourceStore store_;
};

TEST_F(ResourceStoreTest, FindsJsonInRootAndDataFolderAndCachesIt) {
  write("Tuning/grip.json", R"({"value": 3})");
  write("data/SomeSheet.json", R"({"Rows": []})");
  tx::LogCapture log;

  auto grip = store_.load<tx::DataAsset>("Tuning/grip");
  ASSERT_TRUE(grip);
  EXPECT_EQ(grip->json["value"], 3);
  EXPECT_EQ(grip->name, "Tuning/grip");
  EXPECT_EQ(grip->file, root_ / "Tuning/grip.json");

  auto sheet = store_.load<tx::DataAsset>("SomeSheet");
  ASSERT_TRUE(sheet);
  // The label is the file name with its extension and without the data folder, while name holds
  // the string passed to load().
  EXPECT_EQ(sheet->label(), "SomeSheet.json");

  EXPECT_EQ(store_.load("Tuning/grip"), grip);  // served from the cache
  EXPECT_EQ(store_.loadedCount(), 2u);
  EXPECT_TRUE(store_.exists("SomeSheet"));
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(ResourceStoreTest, MissingNameIsNoneWithWarning) {
  tx::LogCapture log;
  std::string error;
  EXPECT_FALSE(store_.load("Sound/nothing", error));
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "\"Sound/nothing\""));
  EXPECT_NE(error.find("Sound/nothing"), std::string::npos);
  EXPECT_FALSE(store_.exists("Sound/nothing"));
  // A failed lookup must not leave an empty entry in the cache.
  EXPECT_EQ(store_.loadedCount(), 0u);
}

TEST_F(ResourceStoreTest, BadJsonNamesFileAndPosition) {
  write("data/Broken.json", "{\n  \"Rows\": [\n    {\"a\": 1,}\n  ]\n}\n");
  tx::LogCapture log;
  std::string error;
  EXPECT_FALSE(store_.load("Broken", error));
  EXPECT_EQ(log.count(tx::LogLevel::Error), 1);
  EXPECT_NE(error.find((root_ / "data/Broken.json").string()), std::string::npos) << error;
  // The third line is four spaces and then {"a": 1,}. The opening brace is column 5, the digit
  // column 11, the trailing comma column 12, and the closing brace, where a value name was
  // expected, column 13.
  EXPECT_NE(error.find("line 3, column 13"), std::string::npos) << error;
  EXPECT_EQ(store_.loadedCount(), 0u);
}

TEST_F(ResourceStoreTest, RefusesNamesReachingOutsideTheRoot) {
  std::ofstream(base_ / "secret.json") << R"({"key": "hunter2"})";
  write("data/inside.json", "{}");
  // The first two names both resolve to secret.json in base_, which exists, so a null result comes
  // from the name check and not from a missing file. The name "a/../inside" would end up within
  // the root and is refused all the same: a ".." segment is enough.
  for (const char* name : {"../secret", "data/../../secret", "/etc/passwd", "", "..", "a/../inside"}) {
    SCOPED_TRACE(name);
    // A new capture per name keeps the count per name: the three calls below together log one
    // error.
    tx::LogCapture log;
    EXPECT_FALSE(tx::ResourceStore::isValidName(name));
    EXPECT_FALSE(store_.load(name));
    EXPECT_FALSE(store_.exists(name));
    EXPECT_EQ(log.count(tx::LogLevel::Error), 1);
  }
  // In "v1..2" the dots are part of a longer segment, so the name is valid.
  for (const char* name : {"a", "Sound/voice/gogogo", "v1..2", "data/inside"})
    EXPECT_TRUE(tx::ResourceStore::isValidName(name)) << name;
}

TEST_F(ResourceStoreTest, LoadersFactoriesAndSearchOrder) {
  int loads = 0;
  // The extension is given without a dot here and with one in other tests; both forms must work.
  // The counter is captured by reference, so this loader may run only while the test body is
  // active.
  store_.registerLoader("txt", [&](const fs::path& file, const std::string&) {
    ++loads;
    auto a = std::make_shared<TextAsset>();
    std::ifstream in(file);
    std::getline(in, a->text);
    return a;
  });
  write("note.txt", "from text");
  write("both.json", R"("from json")");
  write("both.txt", "from text");
  write("data/deep.txt", "deep");
  write("deep.json", "1");  // the root folder is searched before data/

  EXPECT_EQ(store_.load<TextAsset>("note")->text, "from text");
  EXPECT_TRUE(store_.load<tx::DataAsset>("both"));  // .json was registered first
  EXPECT_TRUE(store_.load<tx::DataAsset>("deep"));
  // Just "note" went through the text loader: "both" was taken from both.json, and "deep" from
  // deep.json in the root before data/deep.txt was considered.
  EXPECT_EQ(loads, 1);

  store_.registerFactory("note", [](const std::string&) {
    auto a = std::make_shared<TextAsset>();
    a->text = "made";
    return a;
  });
  // The name was already cached from note.txt, so this also checks that a newly registered factory
  // wins over the cached asset.
  EXPECT_EQ(store_.load<TextAsset>("note")->text, "made");  // factories come before files
}

TEST_F(ResourceStoreTest, FailingLoadersAreLoggedNeverThrown) {
  // The return type is spelled out because a body that just throws would otherwise deduce void and
  // not fit the loader signature.
  store_.registerLoader(".bin", [](const fs::path&, const std::string&) -> std::shared_ptr<tx::Asset> {
    throw tx::AssetError("truncated header");
  });
  store_.registerLoader(".raw", [](const fs::path&, const std::string&) { return std::shared_ptr<tx::Asset>(); });
  store_.registerFactory("made", [](const std::string&) -> std::shared_ptr<tx::Asset> {
    throw std::runtime_error("no template");
  });
  write("clip.bin", "x");
  write("blob.raw", "x");
  write("data/Table.json", "{}");

  tx::LogCapture log;
  std::string error;
  EXPECT_FALSE(store_.load("clip", error));
  // The loader's message carries no path; the store puts the full file path in front of it.
  EXPECT_EQ(error, (root_ / "clip.bin").string() + ": truncated header");
  EXPECT_FALSE(store_.load("blob", error));
  EXPECT_NE(error.find("blob.raw"), std::string::npos);
  EXPECT_FALSE(store_.load("made", error));
  EXPECT_NE(error.find("no template"), std::string::npos);
  // The JSON itself loads without trouble; the failure comes from the requested type, and it
  // counts as the fourth logged error below.
  EXPECT_FALSE(store_.load<TextAsset>("Table", error));  // a data asset, not a text asset
  EXPECT_NE(error.find("Table"), std::string::npos);
  EXPECT_EQ(log.count(tx::LogLevel::Error), 4);
}

TEST_F(ResourceStoreTest, UnloadDropsOnlyTheStoresHold) {
  write("a.json", "1");
  write("b.json", "2");
  auto a = store_.load("a");
  // The returned pointer is dropped at once, which leaves the store as the sole holder of b.
  store_.load("b");
  ASSERT_EQ(store_.loadedCount(), 2u);

  store_.unloadUnused();  // b is held by nobody else
  EXPECT_TRUE(store_.isLoaded("a"));
  EXPECT_FALSE(store_.isLoaded("b"));

  store_.unload("a");
  EXPECT_EQ(store_.loadedCount(), 0u);
  auto again = store_.load("a");
  // Comparing addresses is meaningful because a is still held, so the new asset cannot reuse its
  // memory.
  EXPECT_NE(again, a);           // read afresh
  EXPECT_EQ(a->name, "a");       // the old holder keeps its copy
}

TEST_F(ResourceStoreTest, NewRootDropsCachedFilesButKeepsMadeAssets) {
  write("a.json", "1");
  store_.registerFactory("made", [](const std::string&) { return std::make_shared<TextAsset>(); });
  auto made = store_.load("made");
  ASSERT_TRUE(store_.load("a"));
  // An asset made by a factory does not depend on the root, so it stays cached and the next load
  // returns the same pointer.
  store_.setRoot(base_);
  EXPECT_FALSE(store_.isLoaded("a"));
  EXPECT_EQ(store_.load("made"), made);
}

TEST_F(ResourceStoreTest, ResetRestoresDefaults) {
  store_.registerLoader(".txt", [](const fs::path&, const std::string&) { return std::make_shared<TextAsset>(); });
  store_.setSearchFolders({"elsewhere"});
  store_.reset();
  EXPECT_EQ(store_.root(), fs::path(TARVIX_ASSETS_DIR));
  // The empty path stands for the root itself and comes first in the search.
  EXPECT_EQ(store_.searchFolders(), (std::vector<fs::path>{"", "data"}));
  // This has to follow reset(), which puts the root back to its default.
  store_.setRoot(root_);
  write("x.txt", "x");
  tx::LogCapture log;
  EXPECT_FALSE(store_.load("x"));
  // The file x.txt exists, but reset() removed the text loader, so its extension is no longer
  // looked for and the name counts as missing.
  EXPECT_TRUE(log.contains(tx::LogLevel::Warning, "\"x\""));
}

}  // namespace
