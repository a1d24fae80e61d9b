// The script's text read into commands: every number over its whole word and in its range, and a
// malformed line shown back short and with its raw bytes escaped.
#include <gtest/gtest.h>

#include <string>

#include "app/ScriptParser.h"

namespace {

using namespace std::string_literals;

// Feeds script text straight to parseScript, without starting the program, and checks the
// commands, line numbers and error message that come back. Refused pairs a bad script with a piece
// of the message it must cause, so the rest of the wording can change freely. A script is accepted
// or refused as a whole: one bad line leaves no commands, even when good lines stand before it.
struct Refused {
  std::string source;
  std::string says;  // a piece of the message
};

// A number can lie inside the range and still be refused: 1e-50 is between -1 and 1 but too close
// to 0, whereas a plain 0 is accepted in the bounds test below.
TEST(ScriptParser, RefusesBadNumbersNamingTheLineAndTheRange) {
  // The sources with \0 need the s suffix. A plain literal would end at the zero byte when turned
  // into a std::string, and the parser would see a valid "seconds 1".
  const Refused cases[] = {
      {"tilt 1e-50", "line 1: tilt takes X; X is a number from -1 to 1, not '1e-50' (too close to 0"},
      {"tilt 2", "X is a number from -1 to 1, not '2'"},
      {"tilt nan", "from -1 to 1, not 'nan'"},
      {"tilt -inf", "not '-inf'"},
      {"tilt 0x1p-2", "not '0x1p-2'"},
      {"frames 1\n\ndrag btnTap 1e300 0",
       "line 3: drag takes PATH DX DY; DX is a number of pixels from -100000 to 100000"},
      {"drag btnTap 0 -100001", "DY is a number of pixels from -100000 to 100000, not '-100001'"},
      {"drag btnTap 1e400 0", "not '1e400'"},
      {"seconds 1e-320",
       "seconds takes S; S is a number of seconds from 0 to 86400, not '1e-320' (too close"},
      {"seconds 86401", "from 0 to 86400, not '86401'"},
      {"seconds -1", "from 0 to 86400"},
      {"seconds 1\0x"s, "not '1\\x00x'"},
      {"frames 10000001", "frames takes N; N is a whole number of frames from 0 to 10000000, not '10000001'"},
      {"frames 99999999999999999999999", "from 0 to 10000000"},
      {"frames 1.5", "not '1.5'"},
      {"frames 1\0"s, "not '1\\x00'"},
      {"frames", "frames takes N"},
      {"frames 1 2", "frames takes N"},
      {"key Space sideways", "key takes NAME down|up; 'sideways' is not down|up"},
      {"expect active btnTap yes", "'yes' is not true|false"},
      {"expect colour btnTap red",
       "expect takes text|active|scene|pref|contains|number|exists|state|distance, not 'colour'"},
      {"expect", "expect takes text|active|scene|pref"},
      {"jump around", "unknown command 'jump' (the commands: frames, seconds, tap,"},
      {"tap \"btn", "line 1: unclosed quote"},
  };
  for (const Refused& c : cases) {
    ScriptParse p = parseScript(c.source);
    EXPECT_NE(p.error.find(c.says), std::string::npos) << "script: " << c.source << "\nsaid: " << p.error;
    EXPECT_TRUE(p.commands.empty()) << c.source;
  }
}

TEST(ScriptParser, ReadsNumbersAtTheirBounds) {
  ScriptParse p = parseScript(
      "frames 0\nframes 10000000\nseconds 86400\nseconds 0.25\ntilt -1\ntilt +0.5\ntilt 0\n"
      "drag btnTap -100000 2.5e3\n");
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.commands.size(), 8u);
  // One row per command. The second column matters only for drag, the one command here with two
  // numbers, and the loop compares just the first; drag's DY is checked after it.
  const double want[][2] = {{0, 0},  {1e7, 0}, {86400, 0}, {0.25, 0},
                            {-1, 0}, {0.5, 0}, {0, 0},     {-100000, 2500}};
  for (size_t i = 0; i < 8; ++i) {
    ASSERT_FALSE(p.commands[i].numbers.empty()) << i;
    EXPECT_EQ(p.commands[i].numbers[0], want[i][0]) << i;
  }
  EXPECT_EQ(p.commands[7].op, ScriptOp::Drag);
  EXPECT_EQ(p.commands[7].numbers[1], 2500);
  EXPECT_EQ(p.commands[1].op, ScriptOp::Frames);
  EXPECT_EQ(p.commands[2].op, ScriptOp::Seconds);
}

TEST(ScriptParser, KeepsLineNumbersAcrossCommentsBlankLinesAndCrLf) {
  ScriptParse p =
      parseScript("# a comment\r\n\r\nexpect text lblTaps \"Taps: \\\"2\\\"\"  # why\r\nkey Space up");
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(p.commands[0].line, 3);
  EXPECT_EQ(p.commands[0].op, ScriptOp::ExpectText);
  // args holds every word of the line, the command included: expect, text, lblTaps, then the
  // quoted text at index 3 with its quotes unescaped.
  EXPECT_EQ(p.commands[0].args[3], "Taps: \"2\"");
  EXPECT_EQ(p.commands[1].line, 4);
  EXPECT_EQ(p.commands[1].op, ScriptOp::Key);
  // An empty script is valid and simply has no commands.
  EXPECT_EQ(parseScript("").commands.size(), 0u);
  EXPECT_EQ(parseScript("frames 1\n\nbogus").errorLine, 3);
}

TEST(ScriptParser, AMalformedLineIsShownCutAndEscaped) {
  std::string line = "jump " + std::string(1'000'000, 'a');
  ScriptParse p = parseScript("frames 1\n" + line);
  EXPECT_LT(p.error.size(), 600u) << p.error.substr(0, 600);
  EXPECT_NE(p.error.find("line 2"), std::string::npos);
  // The size given is that of the whole line before the cut: 5 bytes of "jump " and 1000000
  // letters.
  EXPECT_NE(p.error.find("… (1000005 bytes)"), std::string::npos) << p.error;

  // Control bytes, broken UTF-8 and C1 controls come out as \xNN; good UTF-8 stays as it is.
  p = parseScript("jump \x01\x1b[2J \xff\xc3 \xc2\x9b 获得 é\t!"s);
  // Escapes use uppercase hex digits, and a tab is escaped like the other control bytes.
  EXPECT_NE(p.error.find("jump \\x01\\x1B[2J \\xFF\\xC3 \\xC2\\x9B 获得 é\\x09!"), std::string::npos)
      << p.error;
  // The cast matters where char is signed: bytes of good UTF-8 would be negative there and wrongly
  // count as below 0x20.
  for (char c : p.error) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << p.error;

  // The refused word itself is cut too.
  p = parseScript("tilt " + std::string(5000, '9'));
  EXPECT_LT(p.error.size(), 600u);
}

}  // namespace
