// Command-line options: numbers read over the whole word and refused with their allowed range.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// One command line that must be refused. `says` is searched for inside the error, so a case may
// give only the part of the message it cares about; `args` needs at least two words, because the
// loop prints the first two on failure.
struct Refused {
  std::vector<std::string> args;
  std::string says;
};

TEST(Options, RefusedNumbersSayTheAllowedRange) {
  // Several cases sit just past a limit: 18446744073709551616 is one more than 64 unsigned bits
  // hold, and 1e39 is beyond the largest float, about 3.4e38. The "5\n" case also requires the
  // line break to come back escaped as \x0A, which keeps the message on one line.
  const Refused cases[] = {
      {{"--frames", "99999999999"}, "--frames takes a whole number from 0 to 2147483647, not '99999999999'"},
      {{"--frames", "-1"}, "from 0 to 2147483647"},
      {{"--frames", "1e3"}, "from 0 to 2147483647, not '1e3'"},
      {{"--frames", " 5"}, "not ' 5'"},
      {{"--frames", "5\n"}, "not '5\\x0A'"},
      {{"--seed", "-1"}, "--seed takes a whole number from 0 to 18446744073709551615"},
      {{"--seed", "18446744073709551616"}, "from 0 to 18446744073709551615"},
      {{"--time-step", "1e-45"}, "--time-step takes seconds from 0.0001 to 1, not '1e-45'"},
      {{"--time-step", "nan"}, "from 0.0001 to 1"},
      {{"--time-step", "0x1p-4"}, "from 0.0001 to 1"},
      {{"--ad-seconds", "1e39"}, "--ad-seconds takes seconds from 0 to 3600"},
      {{"--track-demo", "100"}, "--track-demo takes a track number from 1 to 99"},
      {{"--window", "99999x720"}, "--window takes WIDTHxHEIGHT, each from 160 to 16384 pixels"},
      {{"--window", "1280x"}, "--window takes WIDTHxHEIGHT"},
  };
  for (const Refused& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(parseOptions(c.args, o, error)) << c.args[0] << " " << c.args[1];
    EXPECT_NE(error.find(c.says), std::string::npos) << c.args[1] << ": " << error;
  }
}

TEST(Options, ReadsNumbersAtTheirBounds) {
  Options o;
  std::string error;
  // ASSERT rather than EXPECT: after a refusal the fields below would mean nothing, and
  // `adSeconds` is dereferenced. The plus sign in "+3600" must be accepted.
  ASSERT_TRUE(parseOptions({"--frames", "2147483647", "--seed", "18446744073709551615", "--time-step",
                            "0.0001", "--ad-seconds", "+3600", "--track-demo", "99", "--window", "160x16384"},
                           o, error))
      << error;
  EXPECT_EQ(o.frames, 2147483647);
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  // 0.0001 has no exact binary form, so the comparison allows a few units of rounding.
  EXPECT_FLOAT_EQ(o.timeStep, 0.0001f);
  EXPECT_FLOAT_EQ(*o.adSeconds, 3600.0f);
  EXPECT_EQ(o.trackDemo, 99);
  EXPECT_EQ(o.windowWidth, 160);
  EXPECT_EQ(o.windowHeight, 16384);
}

TEST(Options, AScreenshotNeedsAWindow) {
  // A script is drawn in the window to take its picture; only --headless has no window to take it from.
  const struct {
    std::vector<std::string> args;
    bool accepted;
  } cases[] = {
      {{"--headless", "--screenshot", "x.png"}, false},
      {{"--headless", "--screenshot", "x.png", "--script", "s.txt"}, false},
      {{"--screenshot", "x.png", "--script", "s.txt"}, true},
      {{"--screenshot", "x.png", "--frames", "3"}, true},
  };
  // Fresh options each round, so no case inherits a flag from the one before.
  for (const auto& c : cases) {
    Options o;
    std::string error;
    EXPECT_EQ(parseOptions(c.args, o, error), c.accepted) << c.args[0] << " " << c.args.back();
    // The message is checked only for refused cases.
    if (!c.accepted) {
      EXPECT_NE(error.find("--screenshot needs a window; leave out --headless"), std::string::npos) << error;
    }
  }
}

}  // namespace
