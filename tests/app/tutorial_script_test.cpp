// The tutorial end to end through `tarvix --headless --script`: the title offers it on a profile that
// has not driven it (again at every start while the answer is "no"), "yes" drives it to its end with
// scripted input (tests/data/scripts/tutorial_run.txt, under --autopilot), the profile stores it as
// driven with no nitro charge spent, and from then on Play opens the garage without asking.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunTarvix.h"

namespace {

using nlohmann::json;

std::vector<json> eventsOf(const std::string& out) {
  std::vector<json> events;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    json e = json::parse(line, nullptr, false);
    if (!e.is_discarded()) events.push_back(std::move(e));
  }
  return events;
}

std::string script(const std::string& name) { return TARVIX_TEST_DATA "/scripts/" + name + ".txt"; }

// A headless run of `name` on the store, in English; every expectation must hold, nothing may be
// reported as an error, and the store as the run left it is returned.
json runScript(const std::string& prefs, const std::string& name,
               const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"--headless", "--prefs", prefs, "--script", script(name), "--print-prefs"};
  args.insert(args.end(), extra.begin(), extra.end());
  TarvixRun r = runTarvix(args, {"LANG=en_US.UTF-8"});
  EXPECT_EQ(r.status, 0) << name << "\n" << r.out << r.err;
  int expectations = 0;
  std::vector<json> events = eventsOf(r.out);
  for (const json& e : events) {
    const std::string kind = e.value("event", "");
    if (kind == "expect") {
      ++expectations;
      EXPECT_TRUE(e.value("ok", false)) << name << ": " << e.dump();
    }
    if (kind == "log") {
      EXPECT_NE(e.value("level", ""), "error") << name << ": " << e.dump();
    }
  }
  EXPECT_GT(expectations, 0) << name << " checked nothing";
  // The preference store is the last line.
  return events.empty() ? json() : events.back();
}

TEST(TutorialScript, OfferedUntilDrivenThenDrivenToTheEndWithoutSpendingNitro) {
  const std::string prefs = makeTempDir("tutorial") + "/p.db";
  // Two starts that answer "no": the second is asked again.
  json stored = runScript(prefs, "tutorial_offer_no");
  stored = runScript(prefs, "tutorial_offer_no");
  // Not driven: never stored as driven (a fresh store has no value for it at all).
  EXPECT_NE(stored.value("STR_GUIDE_ED", json()), "true") << stored.dump();
  // The charges as the profile holds them before the tutorial (none stored: the table's default).
  const json nitro = stored.value("STR_NOS", json());

  // The third start drives it.
  stored = runScript(prefs, "tutorial_run", {"--autopilot"});
  EXPECT_EQ(stored.value("STR_GUIDE_ED", json()), "true") << stored.dump();
  EXPECT_EQ(stored.value("STR_NOS", json()), nitro) << stored.dump();
  EXPECT_EQ(stored.value("STR_USEDNOS", json(0)), 0) << stored.dump();
  // The scheme chosen in the tutorial is the one the races use.
  EXPECT_EQ(stored.value("STR_CONTROL", json()), 0) << stored.dump();

  // A new start does not offer it any more.
  stored = runScript(prefs, "tutorial_after");
  EXPECT_EQ(stored.value("STR_GUIDE_ED", json()), "true") << stored.dump();
}

}  // namespace
