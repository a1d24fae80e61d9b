/*
 * Owns the maps and episodes and decides which are open. Construction links maps to their
 * episodes, opens the first map of a new profile and picks the current map; the unlocking methods
 * then move currentMap and save the locks through Map and Episode. Episodes hold plain pointers to
 * maps owned by mapList, so a map must not be destroyed while its episode still lists it.
 */
#include "game/data/MapManager.h"

#include <algorithm>

#include "engine/core/Log.h"

MapManager::MapManager() {
  Instance = this;
  GameDataGet& t = *GameDataGet::Instance;
  int episodes = t.EpisodeCount();
  for (int e = 0; e < episodes; ++e) Episodes.push_back(std::make_unique<Episode>(e));
  int maps = t.MapCount();
  for (int id = 0; id < maps; ++id) {
    auto m = std::make_unique<Map>(id);
    if (m->episodeid >= 0 && m->episodeid < episodes)
      Episodes[static_cast<size_t>(m->episodeid)]->maps.push_back(m.get());
    else
      tx::Log::error("map " + std::to_string(id) + " names episode " + std::to_string(m->episodeid));
    mapList.push_back(std::move(m));
  }
  for (auto& ep : Episodes) {
    ep->currentMapIndexIn = 0;
    for (size_t i = 0; i < ep->maps.size(); ++i)
      if (!ep->maps[i]->Locked() && !ep->maps[i]->isexam) ep->currentMapIndexIn = static_cast<int>(i);
  }
  // A locked first episode marks a profile with no progress. This has to run before the search for
  // currentMap, which would otherwise find nothing unlocked and stay null.
  if (!Episodes.empty() && Episodes[0]->EpisodeLocked()) {
    Episodes[0]->SetEpisodeLocked(false);
    if (!Episodes[0]->maps.empty()) Episodes[0]->maps[0]->SetLocked(false);
  }
  currentMap = nullptr;
  // There is no break, so the unlocked map with the highest id wins, exams included.
  for (auto& m : mapList)
    if (!m->Locked()) currentMap = m.get();
}

MapManager::~MapManager() {
  if (Instance == this) Instance = nullptr;
}

Episode* MapManager::episodeOf(const Map* m) const {
  if (!m) return nullptr;
  for (auto& ep : Episodes)
    if (std::find(ep->maps.begin(), ep->maps.end(), m) != ep->maps.end()) return ep.get();
  return nullptr;
}

// Advances from the current map, taking the last of the episode's n maps as the exam. For n = 5,
// index 1 opens index 2, index 3 opens the next episode and its first map, and index 4 clears only
// this episode's own lock. In the last episode, index 3 changes nothing.
void MapManager::UnLockedNextEpisodeOrNextMap() {
  Episode* a = episodeOf(currentMap);
  if (!a) return;
  int n = static_cast<int>(a->maps.size());
  int i = GetCurrentMapInEpisodeIndex();
  bool lastEpisode = a->id == static_cast<int>(Episodes.size()) - 1;
  if (!lastEpisode && i == n - 2) {
    Episode& next = *Episodes[static_cast<size_t>(a->id) + 1];
    next.SetEpisodeLocked(false);
    if (!next.maps.empty()) {
      next.maps[0]->SetLocked(false);
      currentMap = next.maps[0];
      CurrentMapInEveryEpisodes();
    }
  } else if (i < n - 2) {
    Map* m = a->maps[static_cast<size_t>(i) + 1];
    m->SetLocked(false);
    currentMap = m;
    // Must follow the change of currentMap, since the index is worked out from it.
    CurrentMapInEveryEpisodes();
  } else if (i == n - 1) {
    a->SetEpisodeLocked(false);
  }
}

void MapManager::UnLockedEpisode(int byEpisodeid) {
  if (byEpisodeid < 0 || byEpisodeid >= static_cast<int>(Episodes.size())) {
    tx::Log::error("no episode " + std::to_string(byEpisodeid));
    return;
  }
  Episode& ep = *Episodes[static_cast<size_t>(byEpisodeid)];
  ep.SetEpisodeLocked(false);
  for (Map* m : ep.maps) m->SetLocked(false);
  if (!ep.maps.empty()) currentMap = ep.maps[0];
}

void MapManager::CurrentMapInEveryEpisodes() {
  if (Episode* ep = episodeOf(currentMap)) ep->currentMapIndexIn = GetCurrentMapInEpisodeIndex();
}

int MapManager::GetCurrentMapInEpisode() const {
  Episode* ep = episodeOf(currentMap);
  return ep ? ep->id : 0;
}

int MapManager::GetCurrentMapInEpisodeIndex() const {
  Episode* ep = episodeOf(currentMap);
  if (!ep) return 0;
  auto it = std::find(ep->maps.begin(), ep->maps.end(), currentMap);
  return static_cast<int>(it - ep->maps.begin());
}

int MapManager::PassMaxLevel() const {
  int n = 0;
  // Counts maps that are unlocked, whether or not they have been finished.
  for (auto& m : mapList) n += !m->Locked() && !m->isexam;
  return n;
}

int MapManager::OneMapThreeStar() const {
  int n = 0;
  for (auto& m : mapList) n += m->StarNum() == 3;
  return n;
}
