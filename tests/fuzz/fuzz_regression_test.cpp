// Every committed fuzz input - the seed corpus and each crash a fuzzer found - through the entry
// point its fuzz target uses, so a fault once found stays mended in the ordinary suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

using Entry = int (*)(const uint8_t*, size_t);

// Ties a folder name to the function that fuzz target calls, so a committed file runs through the
// same code as under the fuzzer. A new target needs a row in kTargets and, because of
// EveryTargetHasSeeds, a corpus folder with something in it.
struct Target {
  const char* name;  // the folder below fuzz/corpus and fuzz/regressions
  Entry entry;
};
const Target kTargets[] = {
    {"table", fuzz::tableInput},
    {"script", fuzz::scriptInput},
    {"bridge", fuzz::bridgeInput},
    {"richtext", fuzz::richTextInput},
};

struct Input {
  // Points into kTargets, which lives for the whole program, so copies of Input held by gtest stay
  // valid.
  const Target* target;
  std::string kind;  // "corpus" or "regressions"
  fs::path file;
  std::string testName;
};

// How gtest names the parameter in listings: the file, not the bytes of the struct.
void PrintTo(const Input& input, std::ostream* os) {
  *os << input.kind << "/" << input.target->name << "/" << input.file.filename().string();
}

// gtest accepts only letters, digits and underscores in a parameter name, so "crash-1a.bin"
// becomes "crash_1a_bin". The cast matters because isalnum is undefined for a negative char.
std::string identifier(const std::string& text) {
  std::string out;
  for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

std::vector<Input> committedInputs() {
  std::vector<Input> out;
  std::set<std::string> names;
  for (const Target& t : kTargets) {
    for (const char* kind : {"corpus", "regressions"}) {
      fs::path dir = fs::path(TARVIX_FUZZ_DIR) / kind / t.name;
      // A target without regressions yet has no such folder; iterating it would throw.
      if (!fs::is_directory(dir)) continue;
      std::vector<fs::path> files;
      for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string().front() != '.') files.push_back(e.path());
      // Directory order is unspecified; sorting keeps the test names, and the underscores added to
      // duplicates, the same from run to run.
      std::sort(files.begin(), files.end());
      for (const fs::path& f : files) {
        // Different files can map to one identifier, as "a-b" and "a.b" both give "a_b". gtest
        // rejects duplicate names, so the later one gets underscores until it is new.
        std::string name = identifier(std::string(t.name) + "_" + kind + "_" + f.filename().string());
        while (!names.insert(name).second) name += "_";
        out.push_back({&t, kind, f, name});
      }
    }
  }
  return out;
}

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CommittedFuzzInput : public ::testing::TestWithParam<Input> {};

TEST_P(CommittedFuzzInput, RunsCleanThroughItsTarget) {
  const Input& input = GetParam();
  const std::string bytes = readBytes(input.file);
  SCOPED_TRACE(input.file.string());
  try {
    EXPECT_EQ(input.target->entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  } catch (const fuzz::Violation& v) {
    FAIL() << "broken promise: " << v.what();
  } catch (const std::exception& e) {
    FAIL() << "an exception escaped: " << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CommittedFuzzInput, ::testing::ValuesIn(committedInputs()),
                         [](const ::testing::TestParamInfo<Input>& info) { return info.param.testName; });

// committedInputs() skips a missing folder silently, so a misspelt corpus folder would just lose
// its tests; here it fails.
TEST(FuzzCorpus, EveryTargetHasSeeds) {
  for (const Target& t : kTargets) {
    fs::path dir = fs::path(TARVIX_FUZZ_DIR) / "corpus" / t.name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    EXPECT_FALSE(fs::is_empty(dir)) << dir;
  }
}

}  // namespace
