// The tarvix executable as a user and CI see it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/RunTarvix.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json lastJsonLine(const std::string& out) {
  std::string line, last;
  std::istringstream in(out);
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return nlohmann::json::parse(last, nullptr, false);
}

TEST(Cli, HeadlessRunPrintsPrefsAndCountsStarts) {
  std::string dir = makeTempDir("cli");
  std::string prefs = dir + "/prefs.db";
  for (int start = 1; start <= 2; ++start) {
    TarvixRun r = runTarvix({"--headless", "--frames", "60", "--prefs", prefs, "--print-prefs"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json p = lastJsonLine(r.out);
    ASSERT_TRUE(p.is_object()) << r.out;
    EXPECT_EQ(p["STR_START"], start);
    EXPECT_EQ(p["C.active0"], "false");
    EXPECT_EQ(p["STR_MAPLOCKED0"], "false");
    EXPECT_EQ(p["EPISODE_LOCKED0"], "false");
    EXPECT_NE(r.out.find("{\"event\":\"scene\""), std::string::npos);
  }
  fs::remove_all(dir);
}

TEST(Cli, BrokenTableNamesItsFileRowAndColumnAndExits2) {
  std::string dir = makeTempDir("assets");
  fs::copy(TARVIX_ASSETS_DIR, dir, fs::copy_options::recursive);
  std::string file = dir + "/data/CarInfoConfigSheetSerializableSet.json";
  auto j = nlohmann::json::parse(std::ifstream(file));
  j["CarInfoConfigs"][3]["carAcc"] = "fast";
  std::ofstream(file) << j.dump();
  TarvixRun r = runTarvix({"--headless", "--frames", "5", "--assets", dir, "--prefs", dir + "/p.db"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("CarInfoConfigSheetSerializableSet.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("row 3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("carAcc"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("\"scene\""), std::string::npos);  // nothing started
  fs::remove_all(dir);
}

TEST(Cli, BadOptionsAreRefused) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--frames", "many"}, {"--bogus"}, {"--seed"}}) {
    TarvixRun r = runTarvix(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
}

TEST(Cli, CorruptPreferenceFileIsMovedAside) {
  std::string dir = makeTempDir("corrupt");
  std::string prefs = dir + "/prefs.db";
  std::ofstream(prefs) << "this is not a database, it is a shopping list";
  TarvixRun r = runTarvix({"--headless", "--frames", "3", "--prefs", prefs, "--print-prefs"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(prefs + ".corrupt-1"));
  EXPECT_EQ(lastJsonLine(r.out)["STR_START"], 1);
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(Cli, TestModeUnlocksEveryCarAndEpisode) {
  std::string dir = makeTempDir("testmode");
  TarvixRun r = runTarvix({"--headless", "--frames", "3", "--test-mode", "--prefs", dir + "/p.db", "--print-prefs"});
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json p = lastJsonLine(r.out);
  for (int car = 0; car < 10; ++car) EXPECT_EQ(p["C.active" + std::to_string(car)], "false") << car;
  for (int ep = 0; ep < 4; ++ep) EXPECT_EQ(p["EPISODE_LOCKED" + std::to_string(ep)], "false") << ep;
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(Cli, AHeadlessScreenshotIsRefused) {
  std::string dir = makeTempDir("shot");
  TarvixRun r =
      runTarvix({"--headless", "--screenshot", dir + "/x.png", "--frames", "2", "--prefs", dir + "/p.db"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--screenshot needs a window; leave out --headless"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/x.png"));
  fs::remove_all(dir);
}

TEST(Cli, ATooLargeNumberSaysTheAllowedRange) {
  TarvixRun r = runTarvix({"--headless", "--frames", "99999999999999999999"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--frames takes a whole number from 0 to 2147483647, not '99999999999999999999'"),
            std::string::npos)
      << r.err;
}

// Same seed and options, a fresh preference file each time: the same bytes on standard output,
// scene load and navigation mesh included. The runs share a private cache folder, so a mesh the first
// run stores and the second reads back must not change a byte either.
TEST(Cli, ATrackDemoPrintsTheSameOutputEveryRun) {
  std::string cache = makeTempDir("repeat-cache");
  std::string out[2];
  for (std::string& o : out) {
    std::string dir = makeTempDir("repeat");
    TarvixRun r = runTarvix({"--headless", "--track-demo", "1", "--frames", "400", "--seed", "7", "--prefs",
                             dir + "/prefs.db", "--print-prefs"},
                            {"TARVIX_CACHE_DIR=" + cache});
    fs::remove_all(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    o = r.out;
  }
  fs::remove_all(cache);
  EXPECT_NE(out[0].find("navigation mesh"), std::string::npos) << out[0];
  EXPECT_NE(out[0].find("\"event\":\"laps\""), std::string::npos) << out[0];
  EXPECT_TRUE(out[0] == out[1]) << firstDifference(out[0], out[1]);
}

}  // namespace
