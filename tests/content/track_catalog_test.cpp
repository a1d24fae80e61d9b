// The track catalogue: every tracks/trackN.json of the assets folder, loaded at registration and
// handed to the game tables as the race scenes that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "content/Content.h"
#include "content/scenes/TrackDemo.h"
#include "content/tracks/TrackCatalog.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/data/GameDataGet.h"
#include "tests/content/track_fixtures.h"
#include "tests/support/RunTarvix.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Binary, so that `cut` counts the file's own bytes and endOf() sees the same text the loader will
// read.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "line L, column C" of the end of `text`, where a parser runs out of input.
std::string endOf(const std::string& text) {
  size_t line = 1, column = 1;
  for (char ch : text) {
    if (ch == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The engine, the resource store and the race scenes of GameDataGet are shared by the whole
// process, so they are put back around each test. A test that skips writeFolder() reads the
// shipped assets, the store's root after reset().
class TrackCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::ResourceStore::get().reset();
  }
  void TearDown() override {
    // registerContent() hands its scenes to GameDataGet; without this, a later test in the same
    // process would still see tracks 2 and 7 alone.
    GameDataGet::SetRaceScenes(std::nullopt);
    tx::ResourceStore::get().reset();
    tx::Engine::reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // A tracks folder: a copy of shipped track 2, a new track 7 with two layouts, track 3 cut off after
  // `cut` bytes, and files whose names are no track number.
  void writeFolder(size_t cut) {
    dir_ = makeTempDir("catalog");
    const fs::path tracks = fs::path(dir_) / "tracks", shipped = fs::path(TARVIX_ASSETS_DIR) / "tracks";
    fs::create_directories(tracks);
    fs::copy_file(shipped / "track2.json", tracks / "track2.json");
    json seventh = trackfix::asset(trackfix::circlePoints(150, 20), {{"name", "Ring"}});
    // trackfix::asset() writes scene 9; the number is set to match the file name track7.json.
    seventh["scene"] = 7;
    // The second layout drives the same "main" route the other way, so it needs no points of its
    // own and brings track 7 to two layouts.
    seventh["layouts"].push_back({{"name", "Ring Reversed"}, {"route", "main"}, {"direction", "reversed"}});
    std::ofstream(tracks / "track7.json") << seventh.dump(1);
    // Kept for endOf(), which works out the expected error position from it. `cut` must be less
    // than the file's size: substr() would otherwise return the whole, valid track.
    truncated_ = slurp(shipped / "track3.json").substr(0, cut);
    std::ofstream(tracks / "track3.json", std::ios::binary) << truncated_;
    // A leading zero, a letter for the number, an extra suffix and another name altogether. If one
    // were picked up, the counts of two tracks and one error would no longer hold.
    for (const char* other : {"track07.json", "trackX.json", "track2.json.bak", "notes.json"})
      std::ofstream(tracks / other) << "{}";
    // Last step: the catalogue reads from this root, so call writeFolder() before
    // loadTrackCatalog() or registerContent().
    tx::ResourceStore::get().setRoot(dir_);
  }

  std::string dir_;
  std::string truncated_;
};

TEST_F(TrackCatalogTest, TheShippedTracksAndTheirLayouts) {
  TrackCatalog catalog = loadTrackCatalog();
  EXPECT_TRUE(catalog.errors.empty());
  std::map<int, int> layouts;
  for (const TrackCatalogEntry& t : catalog.tracks) {
    layouts[t.scene] = static_cast<int>(t.layouts.size());
    EXPECT_EQ(t.assetName, "tracks/track" + std::to_string(t.scene));
  }
  // Scene number to number of layouts, compared as a whole: a shipped track or layout that is
  // added or removed has to be entered here too.
  EXPECT_EQ(layouts, (std::map<int, int>{{1, 3}, {2, 1}, {3, 2}, {4, 1}, {5, 2}, {6, 1}}));
  ASSERT_FALSE(catalog.tracks.empty());
  EXPECT_EQ(catalog.tracks[0].layouts[2], "Harbor Tutorial");
  EXPECT_EQ(catalog.raceScenes().layoutCounts, layouts);
}

TEST_F(TrackCatalogTest, AnAddedTrackFileIsPickedUpAndABrokenOneNamesLineAndColumn) {
  writeFolder(5000);
  tx::LogCapture log;
  TrackCatalog catalog = loadTrackCatalog();
  // The broken track 3 gets no entry at all, and the others come in ascending order of scene
  // number.
  ASSERT_EQ(catalog.tracks.size(), 2u);
  EXPECT_EQ(catalog.tracks[0].scene, 2);
  EXPECT_EQ(catalog.tracks[1].scene, 7);
  EXPECT_EQ(catalog.tracks[1].layouts, (std::vector<std::string>{"Ring", "Ring Reversed"}));
  ASSERT_EQ(catalog.errors.size(), 1u);
  const std::string& error = catalog.errors[0];
  EXPECT_NE(error.find("track3.json"), std::string::npos) << error;
  EXPECT_NE(error.find(endOf(truncated_)), std::string::npos)
      << error << " (expected " << endOf(truncated_) << ")";
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "track3.json"));

  // The errors travel on with the scenes, so the tables can tell a track that failed to load from
  // one that was never there.
  RaceScenes scenes = catalog.raceScenes();
  EXPECT_EQ(scenes.layoutCounts, (std::map<int, int>{{2, 1}, {7, 2}}));
  EXPECT_EQ(scenes.errors, catalog.errors);
}

TEST_F(TrackCatalogTest, RegistrationHandsTheScenesToTheTablesAndDemoesEveryTrackThatLoads) {
  // Cut much earlier than in the test above, so the error position differs; endOf() follows the
  // text, and no number is written down here.
  writeFolder(120);
  tx::LogCapture log;
  registerContent(ContentOptions{});
  // sceneIndex() is negative for a name that was not registered, so 0 or more means the demo
  // exists.
  EXPECT_GE(tx::engine().sceneIndex(trackDemoSceneName(2)), 0);
  EXPECT_GE(tx::engine().sceneIndex(trackDemoSceneName(7)), 0) << "a seventh track needs no code";
  EXPECT_LT(tx::engine().sceneIndex(trackDemoSceneName(3)), 0) << "a broken track has no demo";
  const auto& scenes = GameDataGet::KnownRaceScenes();
  ASSERT_TRUE(scenes);
  EXPECT_EQ(scenes->layoutCounts, (std::map<int, int>{{2, 1}, {7, 2}}));
  ASSERT_EQ(scenes->errors.size(), 1u);
  EXPECT_NE(scenes->errors[0].find("track3.json: invalid JSON at " + endOf(truncated_)), std::string::npos)
      << scenes->errors[0];
}

}  // namespace
