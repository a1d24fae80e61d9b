#pragma once
// End-to-end races: `tarvix --headless --race MAPID --autopilot --script FILE`, a script written by the
// test, a preference file the test may fill first, and what the run printed read back as JSON.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "tests/support/RunTarvix.h"

namespace race_e2e {

using nlohmann::json;

// Paths of the race scene's widgets the scripts look at.
inline const std::string kInfo = "RaceCanvas/GameInfoView/UI";
inline const std::string kResults = "RaceCanvas/OverView/UI/imgSettlement";

struct RaceRun {
  int status = -1;
  std::string err;
  std::vector<json> events;

  std::vector<json> of(const std::string& kind) const {
    std::vector<json> v;
    for (const json& e : events)
      if (e.value("event", "") == kind) v.push_back(e);
    return v;
  }
  // The race's outcome line; null when the race did not end within the run.
  json outcome() const {
    std::vector<json> r = of("race");
    return r.empty() ? json() : r.back();
  }
  // The preference store at exit (--print-prefs prints it last).
  json prefs() const { return events.empty() ? json() : events.back(); }
  // What the expectation on script line `line` saw.
  json saw(int line) const {
    for (const json& e : of("expect"))
      if (e.value("line", 0) == line) return e["saw"];
    return json();
  }
  // How many frames the `until` on script line `line` waited.
  long long waited(int line) const {
    for (const json& e : of("expect"))
      if (e.value("line", 0) == line) return e.value("frames", -1LL);
    return -1;
  }
  // Every expectation that did not hold, for a failure message.
  std::string failures() const {
    std::string s;
    for (const json& e : of("expect"))
      if (!e.value("ok", false)) s += e.dump() + "\n";
    for (const json& e : of("error")) s += e.dump() + "\n";
    return s + err;
  }
};

inline json mapTable() {
  return json::parse(
      std::ifstream(TARVIX_ASSETS_DIR "/data/MapInfoConfigSheetSerializableSet.json"))["MapInfoConfigs"];
}

struct RaceOptions {
  bool autopilot = true;
  std::vector<std::string> extra;               // more options: --test-mode, --time-step ...
  std::function<void(tx::PrefStore&)> prepare;  // fills the preference file before the run
};

// Races map `mapId` with `script` in a fresh folder, with its own preference file and navigation cache.
inline RaceRun race(int mapId, const std::string& script, const RaceOptions& o = {}) {
  const std::string dir = makeTempDir("race-e2e");
  std::ofstream(dir + "/s.txt", std::ios::binary) << script;
  if (o.prepare) {
    o.prepare(tx::PrefStore::open(dir + "/p.db"));
    tx::PrefStore::close();
  }
  std::vector<std::string> args{"--headless",  "--race",   std::to_string(mapId), "--prefs",
                                dir + "/p.db", "--script", dir + "/s.txt",        "--print-prefs"};
  if (o.autopilot) args.push_back("--autopilot");
  args.insert(args.end(), o.extra.begin(), o.extra.end());
  TarvixRun r = runTarvix(args, {"TARVIX_CACHE_DIR=" + dir + "/cache"});
  std::filesystem::remove_all(dir);
  RaceRun out;
  out.status = r.status;
  out.err = r.err;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line))
    if (auto j = json::parse(line, nullptr, false); !j.is_discarded()) out.events.push_back(j);
  return out;
}

// The time-limit target as the info overlay shows it: minutes, seconds, hundredths ("01:55:00").
inline std::string targetText(double seconds) {
  const int hundredths = static_cast<int>(seconds * 100 + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hundredths / 6000, hundredths / 100 % 60,
                hundredths % 100);
  return text;
}

// The coins of a fresh store.
inline int freshCoins() {
  return json::parse(std::ifstream(
      TARVIX_ASSETS_DIR "/data/PlayerConfigSheetSerializableSet.json"))["PlayerConfigs"][0]["defaultcoins"];
}

// The stored count of `key` as --print-prefs shows it (an int), or `otherwise` when absent.
inline int storedInt(const json& prefs, const std::string& key, int otherwise) {
  return prefs.contains(key) ? prefs[key].get<int>() : otherwise;
}

}  // namespace race_e2e
