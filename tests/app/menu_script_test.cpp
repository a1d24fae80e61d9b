// The title end to end through `tarvix --headless --script`: a first start from the title past the
// tutorial offer to the garage with every label readable in two languages (tests/data/scripts/title_first_start.txt), and
// the quit panel's yes ending the run (title_quit.txt).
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

bool blank(const std::string& s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

// The labels on show in a dumped subtree that read as nothing, by their path under it.
void emptyLabels(const json& node, const std::string& path, std::vector<std::string>& out) {
  if (!node.value("activeInHierarchy", false)) return;
  for (const json& c : node["components"])
    if (c.value("type", "") == "Text" && blank(c.value("plainText", ""))) out.push_back(path);
  for (const json& child : node["children"]) emptyLabels(child, path + "/" + child.value("name", ""), out);
}

int labelCount(const json& node) {
  if (!node.value("activeInHierarchy", false)) return 0;
  int n = 0;
  for (const json& c : node["components"]) n += c.value("type", "") == "Text";
  for (const json& child : node["children"]) n += labelCount(child);
  return n;
}

struct FirstStart : ::testing::TestWithParam<const char*> {};

TEST_P(FirstStart, TitleThenPlayOpensTheGarageAndEveryLabelReads) {
  std::string dir = makeTempDir("title");
  TarvixRun r = runTarvix(
      {"--headless", "--prefs", dir + "/p.db", "--script", TARVIX_TEST_DATA "/scripts/title_first_start.txt"},
      {std::string("LANG=") + GetParam()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int dumps = 0;
  for (const json& e : eventsOf(r.out)) {
    const std::string kind = e.value("event", "");
    if (kind == "expect") EXPECT_TRUE(e.value("ok", false)) << e.dump();
    // A label whose text the tables lack says so in the log.
    if (kind == "log") {
      const std::string text = e.value("text", "");
      EXPECT_EQ(text.find("no text for tag"), std::string::npos) << text;
      EXPECT_EQ(text.find("no text with id"), std::string::npos) << text;
    }
    if (kind == "dump") {
      ++dumps;
      std::vector<std::string> empty;
      emptyLabels(e["tree"], e.value("path", ""), empty);
      EXPECT_TRUE(empty.empty()) << ::testing::PrintToString(empty);
      EXPECT_GT(labelCount(e["tree"]), 3) << e.value("path", "");
    }
  }
  EXPECT_EQ(dumps, 3);
}

// English, the default (Chinese: no language of the game in the locale) and German.
INSTANTIATE_TEST_SUITE_P(Languages, FirstStart, ::testing::Values("en_US.UTF-8", "C.UTF-8", "de_DE.UTF-8"),
                         [](const auto& info) {
                           const std::string code = std::string(info.param).substr(0, 2);
                           return code == "C." ? std::string("default") : code;
                         });

TEST(QuitScript, YesEndsTheRunWithStatusZeroAndTheStoreKept) {
  std::string dir = makeTempDir("quit");
  const std::string prefs = dir + "/p.db";
  TarvixRun r =
      runTarvix({"--headless", "--prefs", prefs, "--script", TARVIX_TEST_DATA "/scripts/title_quit.txt"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int quits = 0;
  for (const json& e : eventsOf(r.out)) {
    const std::string kind = e.value("event", "");
    if (kind == "expect") {
      EXPECT_TRUE(e.value("ok", false)) << e.dump();
      EXPECT_NE(e.value("command", ""), "expect scene NeverReached") << "the run went on after yes";
    }
    if (kind == "quit") {
      ++quits;
      EXPECT_EQ(e.value("status", -1), 0);
    }
  }
  EXPECT_EQ(quits, 1);
  // A new start on the same file finds what the run stored.
  TarvixRun again = runTarvix({"--headless", "--prefs", prefs, "--frames", "0", "--print-prefs"});
  ASSERT_EQ(again.status, 0) << again.err;
  // The preference store is the last line.
  std::vector<json> lines = eventsOf(again.out);
  ASSERT_FALSE(lines.empty()) << again.out;
  const json& stored = lines.back();
  EXPECT_EQ(stored.value("isfristfrist", json()), 2) << stored.dump();
}

}  // namespace
