// The script's forms that read and set the state of objects: `expect state` (a component's value as
// `dump` shows it), `expect distance`, `turn`, and `clock` (the race clock). Races use them end to end
// (race_*_test.cpp); here their words and their answers on the probe scene.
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

// Checks the script forms that read or change object state, first as parsed commands and then as
// answers from a real run. The parsing tests call parseScript alone; the others hand their script
// to runProbe, which runs it headless on the UiProbe scene. From that run's output, expectations
// keeps the "expect" events in script order, so a test can index them by position. A failed
// expectation gives exit status 1, a command that cannot be carried out gives 2 and a message on
// the error stream.
std::vector<json> expectations(const std::string& out) {
  std::vector<json> v;
  std::istringstream in(out);
  std::string line;
  // The discarded check must come first, because value() throws on anything that is not a JSON
  // object.
  while (std::getline(in, line))
    if (auto j = json::parse(line, nullptr, false); !j.is_discarded() && j.value("event", "") == "expect")
      v.push_back(j);
  return v;
}

TarvixRun runProbe(const std::string& text) {
  std::string dir = makeTempDir("state");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the program opens it.
  std::ofstream(dir + "/s.txt", std::ios::binary) << text;
  TarvixRun r =
      runTarvix({"--scene", "UiProbe", "--headless", "--prefs", dir + "/p.db", "--script", dir + "/s.txt"},
                {"TARVIX_CACHE_DIR=" + dir + "/cache"});
  fs::remove_all(dir);
  return r;
}

TEST(ScriptState, ReadsTheFormsWithTheirValues) {
  ScriptParse p = parseScript(
      "expect state Sparrow Zelk_CarControllerV3.driftingNow = true\n"
      "until state imgFuel Image.fillAmount <= 0.25 within 5\n"
      "expect state lblTaps Text.text = \"Taps: 0\"\n"
      "expect distance Sparrow Level0/RankWaypoints/3 < 0.5\n"
      "clock 129.98\n"
      "turn Sparrow -180\n");
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.commands.size(), 6u);
  EXPECT_EQ(p.commands[0].op, ScriptOp::ExpectState);
  // numbers is filled only when the value compared with is numeric; a word or a quoted text stays
  // in args alone.
  EXPECT_TRUE(p.commands[0].numbers.empty()) << "true is no number";
  EXPECT_EQ(p.commands[1].op, ScriptOp::ExpectState);
  EXPECT_EQ(p.commands[1].numbers, std::vector<double>{0.25});
  EXPECT_EQ(p.commands[1].within, 5);
  // Index 5 is the value, after expect, state, the path, TYPE.KEY and the operator. The quotes are
  // gone by then.
  EXPECT_EQ(p.commands[2].args[5], "Taps: 0");
  EXPECT_EQ(p.commands[3].op, ScriptOp::ExpectDistance);
  EXPECT_EQ(p.commands[3].numbers, std::vector<double>{0.5});
  EXPECT_EQ(p.commands[4].op, ScriptOp::Clock);
  EXPECT_EQ(p.commands[4].numbers, std::vector<double>{129.98});
  EXPECT_EQ(p.commands[5].op, ScriptOp::Turn);
  EXPECT_EQ(p.commands[5].numbers, std::vector<double>{-180});
}

TEST(ScriptState, MalformedFormsAreNamed) {
  // Both sides of the dot in TYPE.KEY must be filled, so ".speed" and "Car." are refused. After =
  // a word or a text may follow, but an ordering such as < needs a number, which is why "fast"
  // fails. 1e13 and 361 lie just outside their ranges of 1e12 and 360.
  const std::pair<std::string, std::string> cases[] = {
      {"expect state Sparrow speed = 1",
       "expect state takes PATH TYPE.KEY =|<|<=|>|>= VALUE; 'speed' is not TYPE.KEY"},
      {"expect state Sparrow .speed = 1", "'.speed' is not TYPE.KEY"},
      {"expect state Sparrow Car. = 1", "'Car.' is not TYPE.KEY"},
      {"expect state Sparrow Car.speed < fast",
       "VALUE after < is a number from -1000000000000 to 1000000000000, not 'fast'"},
      {"until state Sparrow Car.speed >= 1e13 within 2", "VALUE after >= is a number"},
      {"expect state Sparrow Car.speed == 1", "'==' is not =|<|<=|>|>="},
      {"expect distance Sparrow 3", "expect distance takes PATH PATH =|<|<=|>|>= N"},
      {"expect distance a b < -1", "N is a number of metres from 0 to 1000000000000, not '-1'"},
      {"clock", "clock takes S"},
      {"clock -1", "clock takes S; S is a number of seconds from 0 to 86400, not '-1'"},
      {"turn Sparrow 361", "turn takes PATH DEG; DEG is a number of degrees from -360 to 360, not '361'"},
      {"turn Sparrow", "turn takes PATH DEG"},
  };
  for (const auto& [source, says] : cases) {
    ScriptParse p = parseScript(source);
    EXPECT_NE(p.error.find(says), std::string::npos) << source << "\nsaid: " << p.error;
    EXPECT_TRUE(p.commands.empty());
  }
}

TEST(ScriptState, ExpectStateComparesNumbersTruthAndTextsAndSaysWhatIsMissing) {
  // Everything but the last line should hold. That line asks for an Image on an object that has
  // none, to show what is reported then.
  TarvixRun r = runProbe(
      "frames 1\n"
      "expect state lblTaps Text.fontSize = 30\n"
      "expect state lblTaps Text.fontSize < 31\n"
      "expect state lblTaps Text.text = \"Taps: 0\"\n"
      "expect state lblTaps Text.enabled = true\n"
      "expect distance btnTap btnTap = 0\n"
      "turn Canvas/Panel 90\n"
      "expect distance btnTap lblTaps > 0\n"
      "expect state lblTaps Image.fillAmount = 1\n");
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<json> e = expectations(r.out);
  // Nine script lines give seven events, because frames and turn report no expectation.
  ASSERT_EQ(e.size(), 7u) << r.out;
  // Writing i + 1 < size() leaves out the last event, the one meant to fail.
  for (size_t i = 0; i + 1 < e.size(); ++i) EXPECT_TRUE(e[i]["ok"].get<bool>()) << e[i].dump();
  EXPECT_EQ(e[0]["saw"], 30);
  EXPECT_EQ(e[2]["saw"], "Taps: 0");
  EXPECT_FALSE(e[6]["ok"].get<bool>());
  // With nothing to compare, "saw" holds a sentence in place of a value. It tells a missing
  // component, as here, from a missing key on a component that exists, as in the next run.
  EXPECT_EQ(e[6]["saw"], "'lblTaps' has no Image");

  r = runProbe("frames 1\nexpect state lblTaps Text.colour = 1\n");
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(expectations(r.out).size(), 1u);
  EXPECT_EQ(expectations(r.out)[0]["saw"], "Text has no colour");
}

TEST(ScriptState, TheClockNeedsARaceUnderWayAndTurnAnObject) {
  TarvixRun r = runProbe("frames 1\nclock 12\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("script line 2: clock: no race is under way"), std::string::npos) << r.err;
  r = runProbe("frames 1\nturn lblNone 90\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("script line 2: no object named 'lblNone'"), std::string::npos) << r.err;
}

}  // namespace
