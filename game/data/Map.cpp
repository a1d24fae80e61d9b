/*
 * Builds maps and episodes from two sources: progress saved under numbered keys and fixed data
 * from the game tables. Progress is read once, in the constructors; the setters then change member
 * and store together, so the two stay in step. A missing table row leaves default values in place.
 */
#include "game/data/Map.h"

#include "engine/core/Log.h"
#include "game/data/SaveStore.h"

namespace {
std::string key(const char* prefix, int n) { return prefix + std::to_string(n); }
}  // namespace

Map::Map(int mapId) : id(mapId) {
  locked = SaveStore::GetBool(key(STR_MAPLOCKED, id), true);
  starNum = SaveStore::GetInt(key(STR_STAR, id), 0);
  bestTime = SaveStore::GetFloat(key(STR_BESTTIME, id), 0.0f);
  // A best time of 0 means no finish yet, so played needs no key of its own.
  played = bestTime != 0.0f;

  MapData d = GameDataGet::Instance->GetMapdata(id).value_or(MapData{});
  isexam = d.isexam;
  level_name = d.level_name;
  scene_name = d.scene_name;
  episodeid = d.episodeid;
  lap = d.lap;
  sceneId = d.sceneid;
  levelindex = d.levelindex;
  busNum = d.busNum;
  copNum = d.copNum;
  passtimer = d.passtimer;
  advice_car = d.advice_car;
  first_price = d.first_price;
  record = d.record;
  // Stops at the shorter list: a row with two prices fills award[0] and award[1] and leaves
  // award[2] at 0.
  for (size_t i = 0; i < award.size() && i < d.price.size(); ++i) award[i] = d.price[i];
  level_unlock_price_type = d.level_unlock_price_type;
  level_unlock_price = d.level_unlock_price;
  des = d.desc;
  // Checked before the cast so that gameMode holds one of the modes 0 to 3; a 4 in the table
  // becomes Classics.
  if (d.mode >= 0 && d.mode <= 3) {
    gameMode = static_cast<GameMode>(d.mode);
  } else {
    tx::Log::error("map " + std::to_string(id) + ": mode " + std::to_string(d.mode) + " is not a race mode");
    gameMode = GameMode::Classics;
  }
  for (int aiid : d.aiids) {
    if (auto ai = GameDataGet::Instance->GetAiCarData(aiid))
      aiCars.emplace_back(ai->carname, ai->cl, ai->maxspeed, ai->acc);
    else
      tx::Log::error("map " + std::to_string(id) + " names opponent " + std::to_string(aiid) +
                     ", which the opponent table does not have");
  }
}

void Map::SetLocked(bool v) { SaveStore::SetBool(key(STR_MAPLOCKED, id), locked = v); }

void Map::SetStarNum(int v) {
  if (v <= starNum) return;
  starNum = v;
  played = true;
  SaveStore::SetInt(key(STR_STAR, id), v);
}

void Map::SetBestTime(float t) {
  played = true;
  // Without the test for 0, no real time could beat the empty value. From 0, a time of 62.5 is
  // stored, then 70 is ignored and 60 replaces it.
  if (bestTime == 0.0f || t < bestTime) {
    bestTime = t;
    SaveStore::SetFloat(key(STR_BESTTIME, id), t);
  }
}

Episode::Episode(int episodeId) : id(episodeId) {
  episodeLocked = SaveStore::GetBool(key(EPISODE_LOCKED, id), true);
  if (auto e = GameDataGet::Instance->GetEpisodeData(id)) {
    episode_name = e->episode_name;
    exam_price_type = e->exam_price_type;
    exam_price = e->exam_price;
    exam_sceneid = e->exam_sceneid;
    exam_scene_name = e->exam_scene_name;
    exam_level_name = e->exam_level_name;
    exam_des = e->exam_des;
  } else {
    tx::Log::error("episode " + std::to_string(id) + " has no exam row");
  }
}

void Episode::SetEpisodeLocked(bool v) { SaveStore::SetBool(key(EPISODE_LOCKED, id), episodeLocked = v); }
