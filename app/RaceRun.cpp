/*
 * Starts the race asked for on the command line, reports how it ended, and moves its clock for a
 * script. startRun puts the autopilot flag on the application root and hands a requested map to
 * startRace, which makes it current and has GameManager wake the loading screen. raceOutcome and
 * setRaceClock reach the race controller through GameMgr and go by its `start` and `over` flags:
 * the clock can be set between the two, the outcome read after `over`. The managers must exist
 * first, so a frame has to run before startRun.
 */
#include "app/RaceRun.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/common/GameMgr.h"
#include "game/data/MapManager.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameManager.h"
#include "game/ui/LoadImg.h"

namespace {

using nlohmann::json;

// The menu scene's race-loading screen, asleep until Play (the scene builder names it so).
constexpr const char* kLoadingScreen = "LoadImg";

// Seconds to the millisecond, so a float's last bits do not show as noise in the report.
double millis(float seconds) { return std::round(static_cast<double>(seconds) * 1000.0) / 1000.0; }

const char* modeName(GameMode m) {
  switch (m) {
    case GameMode::Classics:
      return "Classics";
    case GameMode::LimitTime:
      return "LimitTime";
    case GameMode::WeedOut:
      return "WeedOut";
    case GameMode::Exam:
      return "Exam";
  }
  return "?";
}

// Checks everything before it changes anything: a refused map or a scene without the loading
// screen leaves currentMap as it was. options.race must hold a value, which startRun makes sure
// of.
int startRace(const Options& options, std::string& error) {
  MapManager* maps = MapManager::Instance;
  tx::Scene* scene = tx::engine().activeScene();
  if (!maps || !scene) {
    error = "--race: the menu scene did not build the map progress";
    return 2;
  }
  const int64_t id = *options.race;
  const int64_t count = static_cast<int64_t>(maps->mapList.size());
  if (id >= count) {
    error = "no map " + std::to_string(id) + "; --race takes a map id from 0 to " + std::to_string(count - 1);
    return 2;
  }
  Map* map = maps->mapList[static_cast<size_t>(id)].get();
  // Test mode lets a locked map through.
  if (map->Locked() && !options.testMode) {
    error = "map " + std::to_string(id) + " is locked; use --test-mode to race it";
    return 2;
  }
  tx::SceneObject* screen = scene->findByName(kLoadingScreen);
  if (!screen || !screen->getComponent<LoadImg>()) {
    error = "--race: the scene '" + scene->name() + "' has no race-loading screen (" + kLoadingScreen + ")";
    return 2;
  }
  // As the level map does: pick the map, then start the race, whose action wakes the loading screen.
  maps->currentMap = map;
  maps->CurrentMapInEveryEpisodes();
  // The lambda keeps the raw pointer, so the screen has to stay alive until LoadGame runs it.
  GameManager::LoadGame([screen] { screen->setActive(true); });
  return 0;
}

}  // namespace

// A run of no frames races nothing (and --race refuses one).
bool actsOnRoot(const Options& options) {
  // An unset `frames` also compares unequal to 0, so a run with no frame limit counts as acting on
  // the root.
  return (options.race.has_value() || options.autopilot) && options.frames != 0;
}

int startRun(const Options& options, std::string& error) {
  if (options.autopilot) {
    if (!GameContext::gameContext) {
      error = "--autopilot: the first scene has no application root";
      return 2;
    }
    // Set before startRace, so the flag is in place when the race loads; it stays set if the race
    // is then refused.
    GameContext::gameContext->gameConfig.autopilot = true;
  }
  return options.race ? startRace(options, error) : 0;
}

json raceOutcome() {
  const GameControll* gc = GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr;
  if (!gc || !gc->over || !gc->results) return nullptr;
  const OverArgs& oa = *gc->results;
  json laps = json::array();
  for (const LapdateArgs& l : oa.lapdates)
    laps.push_back(
        {{"lap", l.lap}, {"time", millis(l.time)}, {"nitro", l.useNosNum}, {"crashes", l.crashNum}});
  json cars = json::array();
  // Fallback for a results list without a player row; the player's own `timer` replaces it below.
  float playerTime = gc->alltime;
  for (const OverRankInfoArgs& r : oa.carsArgs) {
    cars.push_back({{"rank", r.rank},
                    {"name", r.racername},
                    {"car", r.carname},
                    {"time", r.time},
                    {"laps", r.alllap},
                    {"player", r.isPlayer}});
    if (r.isPlayer) playerTime = r.timer;
  }
  // What the results screen pays on a win: the multiplier times the three awards (a loss pays nothing).
  const int awards = oa.fristPassAward + oa.passAward + oa.record;
  // A map id outside the list gives null here, and the report then leaves out `mode`.
  const Map* map = MapManager::Instance && oa.currentmapid >= 0 &&
                           oa.currentmapid < static_cast<int>(MapManager::Instance->mapList.size())
                       ? MapManager::Instance->mapList[static_cast<size_t>(oa.currentmapid)].get()
                       : nullptr;
  // With a multiplier of 2 and awards of 100, 50 and 0, `coins` is 300 after a win and 0 after a
  // loss.
  json out = {{"map", oa.currentmapid},
              {"won", oa.winorlose},
              {"rank", oa.rank},
              {"star", oa.star},
              {"time", millis(playerTime)},
              {"laps", laps},
              {"coins", oa.winorlose ? oa.rewadMultiple * awards : 0},
              {"awards", {{"firstPass", oa.fristPassAward}, {"stars", oa.passAward}, {"record", oa.record}}},
              {"multiplier", oa.rewadMultiple},
              {"exam", oa.isExam},
              {"cars", cars}};
  if (oa.hasBestTime) out["previousBest"] = millis(oa.besttime);
  if (map) out["mode"] = modeName(map->gameMode);
  return out;
}

bool setRaceClock(double seconds, std::string& error) {
  GameControll* gc = GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr;
  if (!gc || !gc->start || gc->over) {
    error = "clock: no race is under way (its clock runs from the green light to the race end)";
    return false;
  }
  // 75.25 becomes minute 1, second 15 and 0.25 in `millisecond`, which holds a fraction of a
  // second and not a count.
  const double whole = std::floor(seconds);
  const int all = static_cast<int>(whole);
  gc->minute = all / 60;
  gc->second = all % 60;
  gc->millisecond = static_cast<float>(seconds - whole);
  gc->ShowClock();
  return true;
}
