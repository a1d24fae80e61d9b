// The automation script, end to end through `tarvix --headless --script`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/RunTarvix.h"

namespace {

// Each line is parsed on its own with exceptions turned off, so text that is not JSON comes back
// discarded and is skipped instead of throwing. Any valid JSON value is kept, with or without an
// "event" key; the callers index the result by string key, so each such line has to be an object.
std::vector<nlohmann::json> events(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded()) v.push_back(j);
  return v;
}

// Each run gets its own preference file, so nothing one script stored can change what the next one
// sees.
TarvixRun runScript(const std::string& name) {
  std::string dir = makeTempDir("script");
  return runTarvix({"--headless", "--scene", "UiProbe", "--prefs", dir + "/p.db", "--script",
                    TARVIX_TEST_DATA "/scripts/" + name});
}

TEST(Script, TapsExpectsAndDumps) {
  TarvixRun r = runScript("probe_tap.txt");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int passed = 0;
  bool dumped = false;
  for (auto& e : events(r.out)) {
    if (e["event"] == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
      ++passed;
    }
    if (e["event"] == "dump") {
      dumped = true;
      EXPECT_EQ(e["tree"]["name"], "btnTap");
      bool hasButton = false;
      // The components may come in any order, so one Button among them is enough.
      for (auto& c : e["tree"]["components"]) hasButton |= c["type"] == "Button";
      EXPECT_TRUE(hasButton) << e.dump();
      EXPECT_EQ(e["tree"]["children"][0]["name"], "Text");
    }
  }
  // The count is pinned because the loop alone would also pass for a run that printed fewer
  // expectations, or none.
  EXPECT_EQ(passed, 4);
  EXPECT_TRUE(dumped);
}

TEST(Script, FalseExpectationShowsWhatItSawAndExits1) {
  TarvixRun r = runScript("probe_false.txt");
  // Status 1 means the script was read and ran but an expectation failed; a script that cannot be
  // read gives 2, as in the tests below.
  EXPECT_EQ(r.status, 1);
  bool seen = false;
  for (auto& e : events(r.out))
    if (e["event"] == "expect") {
      EXPECT_FALSE(e["ok"].get<bool>());
      EXPECT_EQ(e["saw"], "Taps: 0");
      seen = true;
    }
  EXPECT_TRUE(seen) << r.out;
}

TEST(Script, MalformedLineIsNamedAndExits2) {
  TarvixRun r = runScript("malformed.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("jump"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST(Script, FreeCoinsRewardIsGrantedWhenTheAndroidSideAnswers) {
  std::string dir = makeTempDir("reward");
  TarvixRun r = runTarvix({"--headless", "--scene", "RewardProbe", "--prefs", dir + "/p.db", "--script",
                           TARVIX_TEST_DATA "/scripts/free_coins.txt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  bool asked = false;
  // The whole event is searched as text, so the request counts whichever field carries it.
  for (auto& e : events(r.out)) asked |= e.dump().find("RewardFreeCoins") != std::string::npos;
  EXPECT_TRUE(asked) << r.out;
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Writes `text` as a script in a fresh folder and runs it in the probe scene.
TarvixRun runScriptText(const std::string& text, std::vector<std::string> extra = {}) {
  std::string dir = makeTempDir("script-text");
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the run opens it. Binary mode keeps the bytes exactly as given.
  std::ofstream(dir + "/s.txt", std::ios::binary) << text;
  std::vector<std::string> args{"--headless", "--scene", "UiProbe", "--prefs",
                                dir + "/p.db", "--script", dir + "/s.txt"};
  args.insert(args.end(), extra.begin(), extra.end());
  TarvixRun r = runTarvix(args);
  fs::remove_all(dir);
  return r;
}

TEST(Script, BadNumbersAreMalformedLinesNotAborts) {
  // The values sit at the edges of number parsing: 1e-50 is too small for a float, 1e-320 is a
  // subnormal double, and 10000001 is one past the limit. The case with a NUL needs the s suffix:
  // as a plain literal it would be cut to "seconds 1", which is well formed.
  const std::pair<std::string, std::string> cases[] = {
      {"tilt 1e-50", "from -1 to 1"},
      {"drag btnTap 1e300 0", "from -100000 to 100000"},
      {"seconds 1e-320", "from 0 to 86400"},
      {"seconds 1\0x"s, "from 0 to 86400"},
      {"frames 10000001", "from 0 to 10000000"},
  };
  for (const auto& [script, range] : cases) {
    TarvixRun r = runScriptText("frames 1\n" + script + "\n");
    EXPECT_EQ(r.status, 2) << script << "\n" << r.err;
    EXPECT_NE(r.err.find("line 2: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(range), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("\"scene\""), std::string::npos) << "nothing runs before the script is read";
  }
}

TEST(Script, AMalformedLineIsEchoedCutAndEscaped) {
  // The run of a's is a separate string because a hex escape takes every hex digit after it, and
  // 'a' is one. The count expected below is of the raw line: 5 bytes of "jump ", 2 odd bytes and
  // 1000000 a's make 1000007.
  TarvixRun r = runScriptText("frames 1\njump \x01\xff" + std::string(1'000'000, 'a') + "\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 1000);
  EXPECT_NE(r.err.find("line 2: unknown command 'jump'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("jump \\x01\\xFFaaa"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("… (1000007 bytes)"), std::string::npos) << r.err;
}

TEST(Script, FoldersMissingAndOversizedScriptsAreRefused) {
  std::string dir = makeTempDir("script-file");
  std::string big = dir + "/big.txt";
  std::ofstream(big) << "frames 1\n";
  fs::resize_file(big, 5u << 20);  // a sparse 5 MiB file: refused by its size, never read
  const std::pair<std::string, std::string> cases[] = {
      {dir, "is a folder"},
      {dir + "/none.txt", "cannot read script"},
      {big, "is 5242880 bytes; a script may be at most 4194304 bytes (4 MiB)"},
  };
  for (const auto& [path, says] : cases) {
    TarvixRun r = runTarvix({"--headless", "--prefs", dir + "/p.db", "--script", path});
    EXPECT_EQ(r.status, 2) << path;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 1000u);
  }
  fs::remove_all(dir);
}

TEST(Script, SecondsThatComeToTooManyFramesAtTheStepStopTheRun) {
  // 86400 is within the range the parser allows, so the line is refused only once the step is
  // known: 86400 / 0.0001 is 864000000 frames. That is why an error event is expected on the
  // output as well.
  TarvixRun r = runScriptText("frames 1\nseconds 86400\n", {"--time-step", "0.0001"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("line 2: seconds 86400 is more than 10000000 frames"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\"event\":\"error\""), std::string::npos) << r.out;
}

TEST(Script, TheSameScriptPrintsTheSameOutput) {
  TarvixRun first = runScript("probe_tap.txt");
  TarvixRun second = runScript("probe_tap.txt");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  // Two outputs that both lacked the dump would also be equal, so its presence is checked first.
  EXPECT_NE(first.out.find("\"event\":\"dump\""), std::string::npos);
  // Comparing inside EXPECT_TRUE keeps a failure down to the first difference; EXPECT_EQ would
  // print both outputs.
  EXPECT_TRUE(first.out == second.out) << firstDifference(first.out, second.out);
}

}  // namespace
