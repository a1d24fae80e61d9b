#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "game/data/CarManager.h"

class GameDataGet;
class PlayerManager;
class SetManager;
class GameMgr;
class ResManager;
class MapManager;

// The process-wide managers, in the one order the game builds them: game tables, product list,
// player profile, settings, race manager, asset cache, car roster, map progress. Each publishes itself
// in its static Instance while it lives; they are destroyed in reverse order. The application root
// owns one; test fixtures build one the same way. The profile's ad-removal hook is wired here.
class Managers {
 public:
  // `carLooks`: what the roster reads of each player car template, by car id. `productList` runs
  // right after the game tables, where the product list belongs in the order.
  Managers(const std::vector<std::optional<CarTemplateLook>>& carLooks, const std::function<void()>& productList);
  ~Managers();
  Managers(const Managers&) = delete;
  Managers& operator=(const Managers&) = delete;

  std::unique_ptr<GameDataGet> gameData;
  std::unique_ptr<PlayerManager> player;
  std::unique_ptr<SetManager> settings;
  std::unique_ptr<GameMgr> race;
  std::unique_ptr<ResManager> res;
  std::unique_ptr<CarManager> cars;
  std::unique_ptr<MapManager> maps;
};
