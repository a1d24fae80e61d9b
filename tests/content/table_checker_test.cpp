// scripts/check-tables.py checks the tables before the game loads them: whatever the game refuses
// to start on, the checker refuses too, naming the same place.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/RunTarvix.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Two parent_path() steps up from the test data lies the source root, where runChecker() finds
// scripts/check-tables.py.
const fs::path kSource = fs::path(TARVIX_TEST_DATA).parent_path().parent_path();

// A status of -1 means that the checker did not start or did not exit by itself, so such a run
// matches neither 0 nor 1.
struct Checked {
  int status = -1;
  std::string out;
};

// popen() reads standard output alone, hence 2>&1 to catch the errors too. The paths are
// single-quoted for the shell: they may hold spaces but no single quote.
Checked runChecker(const std::string& assets) {
  std::string command =
      "python3 '" + (kSource / "scripts" / "check-tables.py").string() + "' --assets '" + assets + "' 2>&1";
  Checked c;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return c;
  char buffer[4096];
  // Read to the end before pclose(), which closes the pipe and could cut the checker off while it
  // still writes.
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) c.out.append(buffer, n);
  int st = ::pclose(pipe);
  // pclose() returns a wait status, not the exit code: on Linux, exit code 1 arrives as 256.
  c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return c;
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A copy of the assets folder whose tables and tracks a case may change; sounds and sprites linked.
std::string assetsCopy() {
  const fs::path shipped = TARVIX_ASSETS_DIR;
  const fs::path dir = makeTempDir("checker");
  for (const auto& e : fs::directory_iterator(shipped)) {
    const fs::path name = e.path().filename();
    // A write through a link would land in the shipped folder, so the two folders the cases change
    // are copied for real.
    if (name == "tracks" || name == "data")
      fs::copy(e.path(), dir / name, fs::copy_options::recursive);
    else
      fs::create_directory_symlink(e.path(), dir / name);
  }
  return dir.string();
}

void editTable(const fs::path& dir, const std::string& table, const std::function<void(json& rows)>& edit) {
  const fs::path file = dir / "data" / (table + ".json");
  json doc = json::parse(slurp(file));
  // The rows are the value of the document's first key, so callers need not name the array. They
  // get a reference, and what they change is what is written back.
  edit(doc.begin().value());
  std::ofstream(file, std::ios::trunc) << doc.dump(1);
}

struct Case {
  const char* what;
  std::function<void(const fs::path& dir)> breakIt;
  std::string named;  // in the checker's errors and on the game's standard error
};

TEST(TableChecker, RefusesWhatTheGameRefuses) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  // The shipped tables have to pass first; otherwise a case below could be refused for something
  // it did not change.
  Checked shipped = runChecker(TARVIX_ASSETS_DIR);
  ASSERT_EQ(shipped.status, 0) << shipped.out;

  const std::string maps = "MapInfoConfigSheetSerializableSet";
  const std::string cut = slurp(fs::path(TARVIX_ASSETS_DIR) / "tracks" / "track3.json").substr(0, 3000);
  size_t line = 1, column = 1;
  for (char ch : cut) {
    column = ch == '\n' ? 1 : column + 1;
    line += ch == '\n';
  }
  const std::vector<Case> cases = {
      {"episode id past its bound",
       [&](const fs::path& d) { editTable(d, maps, [](json& rows) { rows[3]["episodeid"] = 50000000; }); },
       R"(row 3, column "episodeid": 50000000 is out of range (0 to 49))"},
      {"traffic past its bound",
       [&](const fs::path& d) { editTable(d, maps, [](json& rows) { rows[8]["busNum"] = 500; }); },
       R"(row 8, column "busNum": 500 is out of range (0 to 20))"},
      {"more rivals than driver names",
       [&](const fs::path& d) {
         // Leaves rows 0 to 4. The expected text starts after the number of opponents, which
         // depends on the maps.
         editTable(d, "AiCarNameSheetSerializableSet",
                   [](json& rows) { rows.erase(rows.begin() + 5, rows.end()); });
       },
       "opponents, but the driver-name table has 5 names"},
      {"a map on a track that is gone", [](const fs::path& d) { fs::remove(d / "tracks" / "track6.json"); },
       R"(column "sceneid": race scene 6 is not there)"},
      {"a truncated track",
       [&](const fs::path& d) { std::ofstream(d / "tracks" / "track3.json", std::ios::trunc) << cut; },
       "track3.json: invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = assetsCopy();
    c.breakIt(dir);
    Checked checked = runChecker(dir);
    EXPECT_EQ(checked.status, 1) << checked.out;
    EXPECT_NE(checked.out.find(c.named), std::string::npos) << checked.out;
    // The preferences go into the copy as well, so the run leaves nothing behind once the folder
    // is removed.
    const std::string prefs = dir + "/prefs.db";
    TarvixRun game = runTarvix({"--headless", "--assets", dir, "--frames", "1", "--prefs", prefs});
    EXPECT_EQ(game.status, 2) << game.err;
    EXPECT_NE(game.err.find(c.named), std::string::npos) << game.err;
    // remove_all() deletes the links themselves, not the shipped folders they point to.
    fs::remove_all(dir);
  }
}

}  // namespace
