#pragma once
#include <memory>
#include <vector>

#include "game/data/Map.h"

// Career progress: every map and episode, the current map, and the unlocking rules.
class MapManager {
 public:
  static inline MapManager* Instance = nullptr;

  MapManager();
  ~MapManager();

  std::vector<std::unique_ptr<Map>> mapList;
  Map* currentMap = nullptr;
  std::vector<std::unique_ptr<Episode>> Episodes;

  void UnLockedNextEpisodeOrNextMap();
  void UnLockedEpisode(int byEpisodeid);
  void CurrentMapInEveryEpisodes();
  int GetCurrentMapInEpisode() const;
  int GetCurrentMapInEpisodeIndex() const;
  int PassMaxLevel() const;
  int OneMapThreeStar() const;

 private:
  Episode* episodeOf(const Map* m) const;
};
