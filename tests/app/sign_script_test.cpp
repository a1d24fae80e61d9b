// The daily sign-in end to end: one `tarvix --headless --now DATE --script` run per visit, all over one
// preference file, through the title, the garage and the sign-in panel as a player taps them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "tests/support/RunTarvix.h"

namespace {

// One run of the program. `notice` is the text without its "notice: " prefix, as read() returns
// it, and `signNum` is a running total, so a visit without a gift repeats the number before it.
struct Visit {
  const char* now;
  const char* script;
  const char* notice;  // the notice of the gift taken, or "" for none
  int signNum;         // gifts taken after the visit
};

// What a run printed: its notices and, at exit, the preference store.
struct Outcome {
  std::vector<std::string> notices;
  // Stays null if the run printed no store, and value() throws on null, so runs read for their
  // preferences need --print-prefs.
  nlohmann::json prefs;
};

// The store is told from the events by having no "event" key; if several such objects were
// printed, the last one would be kept.
Outcome read(const std::string& out) {
  Outcome o;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) continue;
    if (!j.contains("event")) {
      o.prefs = j;
      continue;
    }
    // The prefix is 8 characters long, so "notice: + 5 N2O" is kept as "+ 5 N2O".
    if (j["event"] == "log" && j["text"].get<std::string>().starts_with("notice: "))
      o.notices.push_back(j["text"].get<std::string>().substr(8));
  }
  return o;
}

TEST(SignScript, SevenDatesGrantTheSevenGiftsOnceEachAndThenThePanelRetires) {
  const std::string prefs = makeTempDir("sign-script") + "/prefs.db";
  // The order matters, since each visit continues from the store the one before it left. The
  // midnight visit starts on a date whose gift was taken at 12:00, so its own gift can come only
  // once the clock passes into 3 February; the visit later that day then finds nothing to take.
  const Visit visits[] = {
      {"2027-01-05T10:00:00", "sign_first.txt", "+ 5 N2O", 1},
      {"2027-01-05T18:00:00", "sign_again.txt", "", 1},  // the same date again
      {"2027-01-06T09:00:00", "sign_day.txt", "+ 6000 Coins", 2},
      {"2027-01-09T22:00:00", "sign_day.txt", "+ 10 Diamonds", 3},  // days skipped
      {"2027-02-01T08:00:00", "sign_day.txt", "+ 10 N2O", 4},
      {"2027-02-02T12:00:00", "sign_day.txt", "+ 20 Diamond", 5},
      {"2027-02-02T23:59:55", "sign_midnight.txt", "+ 24000 Coins", 6},  // taken just after midnight
      {"2027-02-03T10:00:00", "sign_again.txt", "", 6},
      {"2027-03-01T10:00:00", "sign_day.txt", "7-day login gift: the Vortex is yours!", 7},
      {"2027-03-02T10:00:00", "sign_retired.txt", "", 7},
  };
  for (const Visit& v : visits) {
    SCOPED_TRACE(std::string(v.now) + " " + v.script);
    // The language is fixed because the notices are compared as English text.
    TarvixRun r = runTarvix({"--headless", "--prefs", prefs, "--now", v.now, "--print-prefs", "--script",
                             std::string(TARVIX_TEST_DATA "/scripts/") + v.script},
                            {"LANG=en_US.UTF-8"});
    // Later visits build on this one's store, so a failed run ends the test.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Outcome o = read(r.out);
    // An empty notice means no notices at all, not a list holding one empty string.
    const std::vector<std::string> expected =
        *v.notice ? std::vector<std::string>{v.notice} : std::vector<std::string>{};
    EXPECT_EQ(o.notices, expected);
    // The default of -1 can never equal a count, so a missing key fails.
    EXPECT_EQ(o.prefs.value("SIGNNUM", -1), v.signNum);
  }
  // The seventh gift is car 6, the Vortex.
  TarvixRun last = runTarvix(
      {"--headless", "--prefs", prefs, "--now", "2027-03-02T10:00:00", "--frames", "1", "--print-prefs"});
  ASSERT_EQ(last.status, 0) << last.err;
  // This value is stored as the string "false", not as a boolean. The defaults here and below
  // differ from what is expected, so a missing key fails.
  EXPECT_EQ(read(last.out).prefs.value("C.active6", ""), "false");
  EXPECT_EQ(read(last.out).prefs.value("Month_STR", 0), 3);
}

TEST(SignScript, NowTakesADateOrADateAndTimeOverTheWholeWord) {
  // 2027 is not a leap year, so 29 February is refused, as are hour 24, a space in place of the T
  // and anything left over after the time.
  const struct {
    std::string word;
    bool ok;
  } cases[] = {{"2027-01-05", true},
               {"2027-01-05T23:59:00", true},
               {"2027-01-05T23:59", true},
               {"2027-02-29", false},
               {"2027-01-05T24:00:00", false},
               {"2027-01-05 23:59:00", false},
               {"2027-01-05T23:59:00x", false},
               {"tomorrow", false},
               {"", false}};
  for (const auto& c : cases) {
    Options o;
    std::string error;
    EXPECT_EQ(parseOptions({"--now", c.word}, o, error), c.ok) << c.word << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find("--now takes a calendar date"), std::string::npos) << error;
    }
  }
  Options o;
  std::string error;
  ASSERT_TRUE(parseOptions({"--now", "2027-01-05T23:59:58"}, o, error));
  EXPECT_EQ(o.now, (tx::DateTime{2027, 1, 5, 23, 59, 58}));
  // With no word after the option there is nothing to read as a date, so the message differs from
  // the one for a bad date.
  EXPECT_FALSE(parseOptions({"--now"}, o, error));
  EXPECT_EQ(error, "--now needs a value");
}

TEST(SignScript, ABadDateEndsTheRunWithStatus2AndSaysWhatItTakes) {
  TarvixRun r = runTarvix({"--headless", "--frames", "1", "--now", "2027-13-01"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--now takes a calendar date YYYY-MM-DD or a date and time"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("'2027-13-01'"), std::string::npos) << r.err;
}

}  // namespace
