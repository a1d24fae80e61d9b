// The script's `until <expectation> within S` and the expect forms a race is checked with
// (contains, exists, number): read by the parser, then run end to end through `tarvix --script`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/ScriptParser.h"
#include "tests/support/RunTarvix.h"

namespace fs = std::filesystem;

namespace {

using nlohmann::json;

// Keeps the expect events in the order they were printed, so a test can index them by their place
// in the script. The discarded check has to come first, since value() throws on anything but an
// object.
std::vector<json> expectations(const std::string& out) {
  std::vector<json> v;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (auto j = json::parse(line, nullptr, false); !j.is_discarded() && j.value("event", "") == "expect")
      v.push_back(j);
  return v;
}

// Writes `text` as a script in a fresh folder and runs it, in the probe scene unless `args` say else.
TarvixRun runScriptText(const std::string& text, std::vector<std::string> args = {"--scene", "UiProbe"}) {
  std::string dir = makeTempDir("until");
  std::ofstream(dir + "/s.txt", std::ios::binary) << text;
  // The common options are added to whatever the caller passed. A caller's list replaces the
  // default one, so a test that passes only --time-step would lose the probe scene, and `{}`
  // starts the program without naming a scene.
  args.insert(args.end(), {"--headless", "--prefs", dir + "/p.db", "--script", dir + "/s.txt"});
  // The cache goes in the same folder as the script and the preferences, so one remove_all clears
  // everything the run wrote there.
  TarvixRun r = runTarvix(args, {"TARVIX_CACHE_DIR=" + dir + "/cache"});
  fs::remove_all(dir);
  return r;
}

TEST(ScriptUntil, ParsesAnExpectFormWithItsTimeLimit) {
  ScriptParse p = parseScript(
      "until scene 1 within 20\n"
      "until text Canvas/Panel/lblTaps \"Taps: 2\" within 0.5\n"
      "until number txtLap >= 2 within 86400\n"
      "expect number txtLap < -3.5\n"
      "until exists UIStart false within 0\n");
  // The checks below index into the commands, so the test stops here if the parse failed.
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.commands.size(), 5u);
  // An until line parses to the same op as the matching expect; only `within` tells them apart. It
  // is the limit in seconds for an until and -1 for an expect, so 0 is a real limit and must not
  // be read as "no wait given".
  EXPECT_EQ(p.commands[0].op, ScriptOp::ExpectScene);
  EXPECT_EQ(p.commands[0].within, 20);
  // The positions count the line's words from the command itself: until is 0, scene is 1 and the
  // name is 2. In the text form the path takes 2 and the text 3, with its quotes removed.
  EXPECT_EQ(p.commands[0].args[2], "1");
  EXPECT_EQ(p.commands[1].op, ScriptOp::ExpectText);
  EXPECT_EQ(p.commands[1].args[3], "Taps: 2");
  EXPECT_EQ(p.commands[1].within, 0.5);
  EXPECT_EQ(p.commands[2].op, ScriptOp::ExpectNumber);
  // Only the number compared with is stored here; the time limit is kept apart in `within`.
  EXPECT_EQ(p.commands[2].numbers, std::vector<double>{2});
  EXPECT_EQ(p.commands[2].within, 86400);
  EXPECT_EQ(p.commands[3].within, -1) << "an expect waits for nothing";
  EXPECT_EQ(p.commands[3].numbers, std::vector<double>{-3.5});
  EXPECT_EQ(p.commands[4].op, ScriptOp::ExpectExists);
  EXPECT_EQ(p.commands[4].within, 0);
}

TEST(ScriptUntil, MalformedFormsAreNamed) {
  // Each pair is a one-line script and a part of the message it must give. The limits are tried
  // just outside their range, such as 86401 against 86400, and with words that are not numbers. A
  // missing argument is reported by the form's own usage, as for `until text lblTaps within 5`,
  // where the limit is not taken for the text.
  const std::pair<std::string, std::string> cases[] = {
      {"until scene 1", "until takes an expectation and within S, such as: until scene NAME within S"},
      {"until", "until takes an expectation and within S"},
      {"until within 5", "until takes text|active|scene|pref|contains|number|exists"},
      {"until frames 5 within 3",
       "until takes text|active|scene|pref|contains|number|exists|state|distance, not 'frames'"},
      {"until scene 1 within 86401",
       "until takes within S; S is a number of seconds from 0 to 86400, not '86401'"},
      {"until scene 1 within soon", "not 'soon'"},
      {"until text lblTaps within 5", "until text takes PATH \"TEXT\""},
      {"until exists btnTap maybe within 5", "until exists takes PATH true|false; 'maybe' is not true|false"},
      {"expect number txtLap == 2", "expect number takes PATH =|<|<=|>|>= N; '==' is not =|<|<=|>|>="},
      {"expect number txtLap = 1e13", "N is a number from -1000000000000 to 1000000000000, not '1e13'"},
      {"expect number txtLap = two", "not 'two'"},
      {"expect contains lblTaps", "expect contains takes PATH \"TEXT\""},
      {"await scene 1",
       "(the commands: frames, seconds, tap, press, release, drag, tilt, key, android, expect, "
       "dump, clock, turn, until)"},
  };
  for (const auto& [source, says] : cases) {
    ScriptParse p = parseScript(source);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the line number.
    EXPECT_EQ(p.error.rfind("line 1: ", 0), 0u) << p.error;
    EXPECT_NE(p.error.find(says), std::string::npos) << source << "\nsaid: " << p.error;
    // A script with a fault yields no commands at all, so none of it can be run by mistake.
    EXPECT_TRUE(p.commands.empty());
  }
}

// Nothing has run when the script starts: the probe scene comes in with the first frame.
TEST(ScriptUntil, WaitsFrameByFrameAndStopsAsSoonAsItHolds) {
  // The first wait takes one frame, which brings in the scene; the second already holds. After the
  // tap, a limit of 0 leaves no frames to wait, so the label has to show the new count by the time
  // the tap command is done.
  TarvixRun r = runScriptText(
      "until scene UiProbe within 1\n"
      "until text lblTaps \"Taps: 0\" within 1\n"
      "tap btnTap\n"
      "until contains lblTaps \"1\" within 0\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<json> e = expectations(r.out);
  ASSERT_EQ(e.size(), 3u) << r.out;
  for (const json& x : e) EXPECT_TRUE(x["ok"].get<bool>()) << x.dump();
  // `frames` is how many frames this line waited, while `frame` is the run's own count at that
  // moment.
  EXPECT_EQ(e[0]["frames"], 1);
  EXPECT_EQ(e[0]["frame"], 1);
  EXPECT_EQ(e[1]["frames"], 0) << "what already holds needs no wait";
  EXPECT_EQ(e[2]["frames"], 0);
  EXPECT_EQ(e[2]["saw"], "Taps: 1");
}

TEST(ScriptUntil, ATimeOutFailsWithWhatItSawAndStopsTheScript) {
  // The last line would hold if it were reached, so its absence from the events shows that the
  // script stopped at the time-out.
  TarvixRun r = runScriptText(
      "frames 1\n"
      "until text lblTaps \"Taps: 1\" within 0.5\n"
      "expect scene UiProbe\n");
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<json> e = expectations(r.out);
  ASSERT_EQ(e.size(), 1u) << "the line after it never ran\n" << r.out;
  EXPECT_FALSE(e[0]["ok"].get<bool>());
  EXPECT_EQ(e[0]["saw"], "Taps: 0");
  EXPECT_EQ(e[0]["frames"], 30) << "half a second at 60 frames a second";
  // One frame from the first line plus the 30 waited.
  EXPECT_EQ(e[0]["frame"], 31);
}

TEST(ScriptUntil, AWaitOfTooManyFramesAtTheStepStopsTheRun) {
  // The limit itself is allowed, but at this step it comes to 86400 / 0.0001 = 864000000 frames.
  // The scene is named again because these arguments replace the default ones.
  TarvixRun r = runScriptText("frames 1\nuntil scene Garage within 86400\n",
                              {"--scene", "UiProbe", "--time-step", "0.0001"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("line 2: within 86400 is more than 10000000 frames at this frame step"),
            std::string::npos)
      << r.err;
}

TEST(ScriptExpect, ContainsExistsAndNumberHoldOnTheProbe) {
  // An empty text is contained in any label, and an object that is missing counts as not existing
  // whether it is given by path or by bare name.
  TarvixRun r = runScriptText(
      "frames 1\n"
      "expect contains Canvas/Panel/lblTitle \"input probe\"\n"
      "expect contains lblTaps \"\"\n"
      "expect exists Canvas/Panel/btnTap true\n"
      "expect exists Canvas/Panel/btnNone false\n"
      "expect exists btnNone false\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<json> e = expectations(r.out);
  ASSERT_EQ(e.size(), 5u);
  for (const json& x : e) EXPECT_TRUE(x["ok"].get<bool>()) << x.dump();
  // What was seen is the label's whole text, not just the part that matched.
  EXPECT_EQ(e[0]["saw"], "Tarvix input probe");
}

TEST(ScriptExpect, FailedFormsSayWhatTheySaw) {
  // The second value is JSON so that its type is compared too: exists reports a boolean, while a
  // label's text or the reason nothing could be compared is a string. A missing object or a label
  // that is not a number is a failed expectation with status 1, not a malformed script.
  const std::pair<std::string, json> cases[] = {
      {"expect contains lblTaps \"Taps: 9\"", "Taps: 0"},
      {"expect contains lblNone \"x\"", "no object named 'lblNone'"},
      {"expect contains Canvas/Panel \"x\"", "'Canvas/Panel' has no text"},
      {"expect exists Canvas/Panel/btnTap false", true},
      {"expect exists btnNone true", false},
      {"expect number lblTaps = 0", "'Taps: 0' is not a number"},
      {"expect number lblNone = 0", "no object named 'lblNone'"},
  };
  for (const auto& [line, saw] : cases) {
    // Each case is run alone, so that its exit status and its single expect event belong to that
    // line only.
    TarvixRun r = runScriptText("frames 1\n" + line + "\n");
    EXPECT_EQ(r.status, 1) << line << "\n" << r.err;
    std::vector<json> e = expectations(r.out);
    ASSERT_EQ(e.size(), 1u) << line << "\n" << r.out;
    EXPECT_FALSE(e[0]["ok"].get<bool>()) << line;
    EXPECT_EQ(e[0]["saw"], saw) << line;
  }
}

// The menu scene holds its race-loading screen asleep: there, but not active, until Play.
TEST(ScriptExpect, ExistsTellsAnInactiveObjectFromAMissingOne) {
  // Both lines have to hold together: the object is found, yet it is not active. The empty
  // argument list leaves out the probe scene.
  TarvixRun r = runScriptText(
      "frames 1\n"
      "expect exists LoadCanvas/LoadImg true\n"
      "expect active LoadCanvas/LoadImg false\n",
      {});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(expectations(r.out).size(), 2u);

  // Every button's label is called "Text": a name that is not unique names no one object, whichever
  // way the line expects it.
  for (const char* want : {"true", "false"}) {
    // Both answers are tried because an ambiguous name must fail either way; otherwise `false`
    // could pass as if the object were missing.
    r = runScriptText("frames 1\nexpect exists Text " + std::string(want) + "\n", {});
    EXPECT_EQ(r.status, 1) << want;
    std::vector<json> e = expectations(r.out);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NE(e[0]["saw"].get<std::string>().find("the name 'Text' is not unique"), std::string::npos)
        << e[0];
  }
}

// The number form against a label that is one, with each comparison: the loading screen's three-star
// coins (the map table's third price) on the menu scene of a --race run.
TEST(ScriptExpect, NumberComparesTheLabelsValue) {
  // The expected price is read from the shipped table, so changing the price there does not break
  // the test.
  const json map0 = json::parse(
      std::ifstream(TARVIX_ASSETS_DIR "/data/MapInfoConfigSheetSerializableSet.json"))["MapInfoConfigs"][0];
  // The price is taken as an integer so that its digits can be extended as text: 3000 would give
  // "< 3000.5" and "> -3000". The cases need it to be above 0 and below 1e12, or some would change
  // their answer.
  const std::string v = std::to_string(map0["price"][2].get<int>());
  const std::string price = "LoadCanvas/LoadImg/Card/txtPrice";
  const std::pair<std::string, bool> cases[] = {
      {"= " + v, true},        {"<= " + v, true},        {">= " + v, true},
      {"< " + v + ".5", true}, {"> -" + v, true},        {"< " + v, false},
      {"> " + v, false},       {"= " + v + ".5", false}, {">= 1e12", false},
  };
  // The screen fills its card before its first frame, the run's second.
  std::string script = "frames 1\n";
  // The five comparisons that hold share one script, and so one run.
  for (const auto& [cmp, holds] : cases)
    if (holds) script += "expect number " + price + " " + cmp + "\n";
  TarvixRun r = runScriptText(script, {"--race", "0"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(expectations(r.out).size(), 5u);
  for (const auto& [cmp, holds] : cases) {
    if (holds) continue;
    // A comparison that is false ends its run with status 1, so each of these needs a run of its
    // own.
    r = runScriptText("frames 1\nexpect number " + price + " " + cmp + "\n", {"--race", "0"});
    EXPECT_EQ(r.status, 1) << cmp << "\n" << r.out;
    // The number form reports the label's value as a number, not as its text.
    EXPECT_EQ(expectations(r.out).at(0)["saw"], map0["price"][2].get<double>()) << cmp;
  }
}

// Needs the race scene of map 0 and its start sequence (other parts of the game).
TEST(ScriptRace, Map0LoadsThroughTheLoadingScreenAndReachesTheGreenLight) {
  // Each script starts from new preferences and an empty cache, so the second gets nothing from
  // the first.
  for (const char* name : {"race_load.txt", "race_green.txt"}) {
    std::string dir = makeTempDir("race-script");
    TarvixRun r = runTarvix({"--headless", "--race", "0", "--autopilot", "--prefs", dir + "/p.db", "--script",
                             TARVIX_TEST_DATA "/scripts/" + std::string(name)},
                            {"TARVIX_CACHE_DIR=" + dir + "/cache"});
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out << r.err;
    std::vector<json> e = expectations(r.out);
    // A lower bound on the events keeps a script that checked almost nothing from passing.
    EXPECT_GE(e.size(), 5u) << name;
    for (const json& x : e) EXPECT_TRUE(x["ok"].get<bool>()) << name << ": " << x.dump();
  }
}

}  // namespace
