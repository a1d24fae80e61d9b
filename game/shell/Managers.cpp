/*
 * Builds the process-wide managers in a fixed order and destroys them in exact reverse, so those
 * built earlier still exist while a later one shuts down.
 */
#include "game/shell/Managers.h"

#include "game/common/GameMgr.h"
#include "game/data/GameDataGet.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/ResManager.h"

Managers::Managers(const std::vector<std::optional<CarTemplateLook>>& carLooks,
                   const std::function<void()>& productList) {
  gameData = std::make_unique<GameDataGet>();
  // Only the game tables exist at this point, so the callback cannot use the profile or the
  // managers after it.
  if (productList) productList();
  player = std::make_unique<PlayerManager>();
  player->RemoveAdsChanged.addListener(&GameManager::SetRemoveAds);
  settings = std::make_unique<SetManager>();
  race = std::make_unique<GameMgr>();
  res = std::make_unique<ResManager>();
  cars = std::make_unique<CarManager>(carLooks);
  maps = std::make_unique<MapManager>();
}

Managers::~Managers() {
  maps.reset();
  cars.reset();
  res.reset();
  race.reset();
  settings.reset();
  player.reset();
  gameData.reset();
}
