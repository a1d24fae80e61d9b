// The game refuses to start on broken content, headless and windowed alike: exit status 2 and the
// file, line and column (or row and column) on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/RunTarvix.h"

namespace fs = std::filesystem;

namespace {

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
    column = ch == '\n' ? 1 : column + 1;
    line += ch == '\n';
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A copy of the assets folder: the tracks and tables copied (for a case to break), everything else linked.
std::string assetsCopy() {
  const fs::path shipped = TARVIX_ASSETS_DIR;
  const fs::path dir = makeTempDir("assets");
  for (const auto& e : fs::directory_iterator(shipped)) {
    const fs::path name = e.path().filename();
    if (name == "tracks" || name == "data")
      fs::copy(e.path(), dir / name, fs::copy_options::recursive);
    else
      fs::create_directory_symlink(e.path(), dir / name);
  }
  return dir.string();
}

struct BrokenCase {
  const char* what;
  std::function<void(const fs::path& dir)> breakIt;
  std::vector<std::string> named;  // all of these appear on standard error
};

TEST(BrokenAssets, TheGameRefusesToStartNamingWhereTheAssetBreaks) {
  const std::string cut = slurp(fs::path(TARVIX_ASSETS_DIR) / "tracks" / "track3.json").substr(0, 5000);
  const std::vector<BrokenCase> cases = {
      {"truncated track",
       [&](const fs::path& dir) {
         std::ofstream(dir / "tracks" / "track3.json", std::ios::binary | std::ios::trunc) << cut;
       },
       {"tracks/track3.json", "invalid JSON at " + endOf(cut)}},
      {"map on a track that is gone",
       [](const fs::path& dir) { fs::remove(dir / "tracks" / "track6.json"); },
       {"MapInfoConfigSheetSerializableSet.json: row ", "column \"sceneid\": race scene 6 is not there"}},
      {"car in the table with no look to build it from",
       [](const fs::path& dir) {
         // Car 10, one step, appended after the last row: a real row in every column but its name.
         const fs::path table = dir / "data" / "CarInfoConfigSheetSerializableSet.json";
         std::string text = slurp(table);
         const size_t end = text.rfind(']');
         text.insert(end, R"(,{"objid": 82, "carid": 10, "level": 0, "carname": "Nimbus", "carname2": "Nimbus GT",
           "rate": "C", "price": [1, 900], "carMaxSpeed": [1, 150, 180], "carAcc": [1, 60, 200],
           "carBrake": [1, 60, 1500], "carNos": [1.0, 60.0, 3.0]})");
         std::ofstream(table, std::ios::binary | std::ios::trunc) << text;
       },
       {"CarInfoConfigSheetSerializableSet.json: row 82", "\"Nimbus\" has no look"}},
  };
  for (const BrokenCase& c : cases) {
    for (bool headless : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (headless ? ", headless" : ", windowed"));
      const std::string dir = assetsCopy();
      c.breakIt(dir);
      const std::string prefs = makeTempDir("prefs") + "/prefs.db";
      std::vector<std::string> args = {"--assets", dir, "--frames", "1", "--mute", "--prefs", prefs};
      if (headless) args.insert(args.begin(), "--headless");
      TarvixRun r = runTarvix(args);
      EXPECT_EQ(r.status, 2) << r.err;
      for (const std::string& text : c.named) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
      fs::remove_all(dir);
      fs::remove_all(fs::path(prefs).parent_path());
    }
  }
}

}  // namespace
