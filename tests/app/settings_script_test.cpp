// The settings panel end to end: one run changes every setting, the next run on the same preference
// file finds them as they were left (tests/data/scripts/settings_*.txt).
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunTarvix.h"

namespace {

using nlohmann::json;

std::vector<json> events(const std::string& out) {
  std::vector<json> v;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (auto j = json::parse(line, nullptr, false); !j.is_discarded() && j.contains("event")) v.push_back(j);
  return v;
}

// What the panel shows, from the script's dump: slider values, the control buttons' colours, the camera.
struct Shown {
  std::map<std::string, double> sliders;
  std::map<std::string, json> colours;
  std::string camera;
  std::vector<json> sources;  // the sound service's audio sources: clip and volume
};

void read(const json& node, Shown& s) {
  const std::string name = node["name"];
  for (const auto& c : node["components"]) {
    if (c.value("type", "") == "Slider") s.sliders[name] = c["value"].get<double>();
    if (c.value("type", "") == "Image" && (name == "btnGray" || name == "btnArrow"))
      s.colours[name] = c["color"];
    if (name == "txtCamera" && c.contains("text")) s.camera = c["text"];
    if (c.value("type", "") == "AudioSource") s.sources.push_back(c);
  }
  for (const auto& k : node["children"]) read(k, s);
}

Shown run(const std::string& prefs, const std::string& script) {
  TarvixRun r =
      runTarvix({"--headless", "--prefs", prefs, "--script", TARVIX_TEST_DATA "/scripts/" + script});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  Shown s;
  int expectations = 0;
  for (const json& e : events(r.out)) {
    if (e["event"] == "expect") {
      EXPECT_TRUE(e["ok"].get<bool>()) << script << ": " << e.dump();
      ++expectations;
    }
    if (e["event"] == "dump") read(e["tree"], s);
  }
  EXPECT_GT(expectations, 0) << r.out;
  return s;
}

TEST(SettingsScript, ControlsCameraVolumesAndLanguageSurviveARestart) {
  const std::string prefs = makeTempDir("settings-script") + "/p.db";
  const Shown left = run(prefs, "settings_change.txt");
  const Shown found = run(prefs, "settings_kept.txt");
  const json grey = {0.4862745, 0.4862745, 0.4862745, 1.0};
  for (const Shown* s : {&left, &found}) {
    EXPECT_EQ(s->sliders.at("musicSlider"), 1.0);
    EXPECT_EQ(s->sliders.at("soundSlider"), 0.0);
    EXPECT_EQ(s->colours.at("btnArrow"), json({1.0, 1.0, 1.0, 1.0}));
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(s->colours.at("btnGray")[i].get<double>(), grey[i], 1e-6);
    EXPECT_FALSE(s->camera.empty());
  }
  // The front view's name in French, the same in both runs.
  EXPECT_EQ(found.camera, left.camera);
  // At the next start the music (the source playing "BGM0") is heard full and the effects not at all.
  ASSERT_GE(found.sources.size(), 2u);
  for (const json& source : found.sources) {
    const bool music = source.value("clip", "").find("BGM0") != std::string::npos;
    EXPECT_EQ(source["volume"].get<double>(), music ? 1.0 : 0.0) << source.dump();
  }
}

}  // namespace
