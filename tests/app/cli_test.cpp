// The tarvix executable as a user and CI see it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/EventLog.h"
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "app/ScriptParser.h"
#include "engine/core/Engine.h"
#include "engine/render/gl/Png.h"
#include "engine/render/gl/VirtualDisplay.h"
#include "tests/support/RunTarvix.h"

namespace fs = std::filesystem;

namespace {

// Keeps the last non-empty line, which in a --print-prefs run is the preference dump that follows
// the event lines. Parsing is told not to throw, so empty output or a line that is not JSON comes
// back as a discarded value, for which is_object() is false.
nlohmann::json lastJsonLine(const std::string& out) {
  std::string line, last;
  std::istringstream in(out);
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return nlohmann::json::parse(last, nullptr, false);
}

// Both starts use one preference file, so STR_START has to read 1 and then 2; the second value can
// only come from what the first process stored. The lock entries are the strings "false", not JSON
// booleans.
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
    // Matched as raw text, so it also holds the log to its form: "event" is the first key of the
    // line and no space follows the colon.
    EXPECT_NE(r.out.find("{\"event\":\"scene\""), std::string::npos);
  }
  fs::remove_all(dir);
}

TEST(Cli, BrokenTableNamesItsFileRowAndColumnAndExits2) {
  std::string dir = makeTempDir("assets");
  // A full copy, because the test rewrites one of the tables and must leave the shipped one as it
  // is. The preference file goes into the same folder, so one remove_all clears up both.
  fs::copy(TARVIX_ASSETS_DIR, dir, fs::copy_options::recursive);
  std::string file = dir + "/data/CarInfoConfigSheetSerializableSet.json";
  auto j = nlohmann::json::parse(std::ifstream(file));
  // A string where the table holds an array. The index is zero-based and so is the row in the
  // message: element 3 is reported as "row 3".
  j["CarInfoConfigs"][3]["carAcc"] = "fast";
  // The temporary stream closes at the end of this statement, so the whole table is on disk before
  // the game starts and reads it.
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
  // A value that is not a number, an unknown option, and an option with its value left out. The
  // first element spells out its type because nested braces alone give the loop no type to deduce.
  for (std::vector<std::string> args : {std::vector<std::string>{"--frames", "many"}, {"--bogus"}, {"--seed"}}) {
    TarvixRun r = runTarvix(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
}

// An unreadable store does not stop the game: the old file is kept under the added suffix
// ".corrupt-1", the run exits with 0, and counting begins again, so STR_START is 1.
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
  // Cars 0 to 9 and episodes 0 to 3 are looked up by number in the dump, so a change in how many
  // there are has to be followed in these two bounds.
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
  // The refusal has to come before any output: no picture may be left behind.
  EXPECT_FALSE(fs::exists(dir + "/x.png"));
  fs::remove_all(dir);
}

// The window's drawer sees every frame a script steps, at the script's frame step, and no frame
// once it is cleared.
TEST(Cli, TheFrameDrawerSeesEveryFrameAScriptSteps) {
  // This test drives the engine inside the test process instead of starting the executable, so it
  // first resets the shared engine and then registers its own empty scene before loading it.
  tx::Engine::reset();
  tx::engine().registerScene("Empty", [](tx::Scene&) {});
  tx::engine().loadScene("Empty");
  // Declared before the event log that writes to it, so it is destroyed after the log and the
  // stream is still open for as long as the log exists.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::fopen("/dev/null", "w"), &std::fclose);
  ASSERT_TRUE(sink);
  EventLog events(sink.get());
  ScriptParse script = parseScript("frames 3\nseconds 0.5\nexpect scene Empty\n");
  ASSERT_TRUE(script.error.empty()) << script.error;
  std::vector<float> drawn;
  setFrameDrawer([&](float dt) { drawn.push_back(dt); });
  EXPECT_EQ(runScript(script.commands, 0.25f, events), 0);
  // The drawer holds a reference to the local vector, so it must be cleared before the test
  // returns. The extra step after it must add nothing to the list.
  setFrameDrawer({});
  stepFrame(0.25f, events);
  // "frames 3" gives 3 steps and "seconds 0.5" at 0.25 s a step gives 2, so 5 in all; the expect
  // line steps none. 0.25 is exact in binary, which lets the floats be compared for equality.
  EXPECT_EQ(drawn, std::vector<float>(5, 0.25f));
}

TEST(Cli, ATooLargeNumberSaysTheAllowedRange) {
  // Twenty nines are beyond even an unsigned 64-bit integer, so the option's parser has to notice
  // the overflow itself and still quote the text as it was typed.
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
  // These two checks show that the runs really reached the navigation mesh and the laps; without
  // them two equally short outputs would pass as equal.
  EXPECT_NE(out[0].find("navigation mesh"), std::string::npos) << out[0];
  EXPECT_NE(out[0].find("\"event\":\"laps\""), std::string::npos) << out[0];
  // Compared inside EXPECT_TRUE so that a failure prints the first difference and not both outputs
  // in full.
  EXPECT_TRUE(out[0] == out[1]) << firstDifference(out[0], out[1]);
}

}  // namespace

namespace {

// The scripts of the README's screenshots play headless from a fresh start with every expectation
// holding, so a screen that moves on does not leave a picture of the wrong thing.
TEST(Cli, TheScreenshotScriptsReachTheirScreens) {
  const struct {
    const char* script;
    std::vector<std::string> args;
  } cases[] = {
      {"shot_garage.txt", {}},
      {"shot_upgrade.txt", {}},
      {"shot_paint.txt", {}},
      {"shot_map.txt", {}},
      {"shot_exam.txt", {}},
      {"shot_shop.txt", {}},
      {"shot_sign.txt", {}},
      {"shot_flyover.txt", {"--race", "0"}},
      {"shot_countdown.txt", {"--race", "0"}},
      {"shot_hud.txt", {"--race", "0", "--autopilot"}},
      {"shot_pause.txt", {"--race", "0", "--autopilot"}},
      {"shot_results.txt", {"--race", "0", "--autopilot"}},
      {"shot_traffic.txt", {"--race", "13", "--autopilot", "--test-mode"}},
      {"shot_tutorial.txt", {"--autopilot"}},
      {"shot_police.txt", {"--race", "13", "--autopilot", "--test-mode"}},
      {"shot_obstacle.txt", {"--race", "1", "--autopilot", "--test-mode"}},
  };
  std::string dir = makeTempDir("shot-scripts");
  int runs = 0;
  for (const auto& c : cases) {
    // The seed and the date are fixed and each script gets its own numbered preference file, so no
    // script starts from what an earlier one stored.
    std::vector<std::string> args = {"--headless", "--seed", "1", "--now", "2027-01-05", "--prefs",
                                     dir + "/p" + std::to_string(++runs) + ".db", "--script",
                                     std::string(TARVIX_TEST_DATA "/scripts/") + c.script};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TarvixRun r = runTarvix(args, {"LC_ALL=en_US.UTF-8"});
    EXPECT_EQ(r.status, 0) << c.script << "\n" << r.err;
    // Looks for a failed expectation in the output as well as at the exit status, and uses EXPECT,
    // so one broken script does not keep the rest from running.
    EXPECT_EQ(r.out.find("\"ok\":false"), std::string::npos) << c.script << "\n" << r.out;
  }
  fs::remove_all(dir);
}

// A private X server for the windowed runs, started on first use; null with the reason when the
// machine has none.
tx::gl::VirtualDisplay* windowDisplay(std::string& why) {
  static std::unique_ptr<tx::gl::VirtualDisplay> display;
  static std::string failure;
  // Tried again only while there is neither a display nor a reason. A started server is shared by
  // later calls and lives until the process exits; once a failure is recorded, later calls return
  // null with the same reason at once.
  if (!display && failure.empty()) {
    auto d = std::make_unique<tx::gl::VirtualDisplay>();
    if (!tx::gl::VirtualDisplay::available())
      failure = "Xvfb is not installed";
    else if (d->start(1280, 720, failure))
      display = std::move(d);
  }
  why = failure;
  return display.get();
}

// A script with --screenshot plays in the window: its output is the headless run's, byte for byte,
// and one screenshot line; the picture is its last frame (the taps show in it).
TEST(Cli, AScriptWithAScreenshotPlaysInTheWindowAndShowsItsLastFrame) {
  std::string why;
  tx::gl::VirtualDisplay* display = windowDisplay(why);
  if (!display) GTEST_SKIP() << why;
  // Points the game at the private server, has Mesa render in software so no graphics hardware is
  // needed, and turns off leak detection for builds with the address sanitizer.
  const std::vector<std::string> env = {"DISPLAY=" + display->name(), "LIBGL_ALWAYS_SOFTWARE=1",
                                        "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"};
  std::string dir = makeTempDir("script-shot");
  const std::string taps = TARVIX_TEST_DATA "/scripts/probe_tap.txt";
  const std::string still = dir + "/still.txt";
  std::ofstream(still) << "frames 6\n";  // as many frames as the taps play, with no tap
  // Each run on a fresh preference file.
  int runs = 0;
  // Options in `more` decide whether the script plays headless or in the window; the scene, script
  // and mute options stay the same, so the outputs can be compared.
  auto run = [&](const std::string& script, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--scene", "UiProbe", "--mute", "--script", script, "--prefs",
                                     dir + "/p" + std::to_string(++runs) + ".db"};
    args.insert(args.end(), more.begin(), more.end());
    return runTarvix(args, env);
  };
  TarvixRun headless = run(taps, {"--headless"});
  ASSERT_EQ(headless.status, 0) << headless.err;
  TarvixRun shown = run(taps, {"--screenshot", dir + "/taps.png"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // This must stay an ASSERT ahead of the next substr: output shorter than the headless run's
  // fails here, whereas a start position past the end would make that call throw.
  ASSERT_EQ(shown.out.substr(0, headless.out.size()), headless.out)
      << firstDifference(shown.out.substr(0, headless.out.size()), headless.out);
  // What is left after the shared part is parsed as a single JSON document, so a second line after
  // the screenshot event would make the parse fail.
  nlohmann::json shot = nlohmann::json::parse(shown.out.substr(headless.out.size()), nullptr, false);
  EXPECT_EQ(shot["event"], "screenshot") << shown.out;
  EXPECT_EQ(shot["file"], dir + "/taps.png");
  // The control picture: the same scene after the same number of frames, so that the taps are what
  // sets the two pictures apart.
  ASSERT_EQ(run(still, {"--screenshot", dir + "/still.png"}).status, 0);

  int w = 0, h = 0, w2 = 0, h2 = 0;
  std::vector<uint8_t> tapped, untouched;
  std::string error;
  ASSERT_TRUE(tx::gl::readPng(dir + "/taps.png", w, h, tapped, error)) << error;
  ASSERT_TRUE(tx::gl::readPng(dir + "/still.png", w2, h2, untouched, error)) << error;
  // The size the virtual display was started with in windowDisplay; the two must be changed
  // together.
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // EXPECT_TRUE on the comparison keeps a failure from printing the pixel bytes of both pictures.
  EXPECT_TRUE(tapped != untouched) << "the taps' count does not show in the picture";
  fs::remove_all(dir);
}

}  // namespace
