// The folders of game/ form layers: a file may include only its own folder and the folders before it,
// so the race, the screens and the data never come to need each other in a circle. engine/ never
// includes game/ or content/, and nothing but app/ includes app/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder's index is its rank, and an include may point to an equal or lower one: ui (3) may use
// data (1), not the reverse. A new folder under game/ has to be given its place here.
const std::vector<std::string> kGameOrder = {"common", "data", "shell", "ui", "vehicles", "race", "screens"};

fs::path sourceRoot() { return fs::path(TARVIX_TEST_DATA).parent_path().parent_path(); }

// Returns -1 for a folder outside the order; callers must check for it, since -1 would otherwise
// pass as the lowest layer.
int rankOf(const std::string& folder) {
  for (size_t i = 0; i < kGameOrder.size(); ++i)
    if (kGameOrder[i] == folder) return static_cast<int>(i);
  return -1;
}

struct Include {
  std::string file;
  int line;
  std::string target;
};

// Collects the quoted includes of .h and .cpp files, with 1-based line numbers and paths relative
// to the source root. Includes in angle brackets don't match, and neither does one behind "//",
// because the pattern is anchored to the start of the line.
std::vector<Include> includesUnder(const std::string& top) {
  std::vector<Include> out;
  static const std::regex inc(R"(^\s*#\s*include\s*"([^"]+)\")");
  for (const auto& e : fs::recursive_directory_iterator(sourceRoot() / top)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(e.path());
    std::string text;
    int n = 0;
    while (std::getline(in, text)) {
      ++n;
      std::smatch m;
      if (std::regex_search(text, m, inc))
        out.push_back({fs::relative(e.path(), sourceRoot()).string(), n, m[1].str()});
    }
  }
  return out;
}

// Zero-based path part: index 1 of "game/ui/GoodMono.h" is "ui", and an index past the end gives
// "". For the last part find returns npos, and the huge length left after subtracting start makes
// substr take the rest.
std::string segment(const std::string& path, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = path.find('/', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return path.substr(start, path.find('/', start) - start);
}

TEST(Layering, GameFoldersIncludeOnlyThemselvesAndTheFoldersBefore) {
  for (const Include& i : includesUnder("game")) {
    if (segment(i.target, 0) == "content" || segment(i.target, 0) == "app")
      ADD_FAILURE() << i.file << ":" << i.line << " includes " << i.target << " (game/ is below content/ and app/)";
    if (segment(i.target, 0) != "game") continue;
    const int from = rankOf(segment(i.file, 1)), to = rankOf(segment(i.target, 1));
    // Both ranks are asserted before the comparison, as a target rank of -1 would satisfy
    // EXPECT_LE. A file lying directly in game/ fails here too, because its own name is taken as
    // the folder.
    ASSERT_GE(from, 0) << i.file << " is in a folder of game/ with no place in the order";
    ASSERT_GE(to, 0) << i.target << " is in a folder of game/ with no place in the order";
    EXPECT_LE(to, from) << i.file << ":" << i.line << " includes " << i.target << ", a folder after its own";
  }
}

TEST(Layering, EngineKnowsNothingOfTheGame) {
  for (const Include& i : includesUnder("engine")) {
    const std::string top = segment(i.target, 0);
    EXPECT_TRUE(top != "game" && top != "content" && top != "app") << i.file << ":" << i.line << " includes " << i.target;
  }
  for (const std::string dir : {"game", "content"})
    for (const Include& i : includesUnder(dir))
      EXPECT_NE(segment(i.target, 0), "app") << i.file << ":" << i.line << " includes " << i.target;
}

}  // namespace
