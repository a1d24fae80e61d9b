/*
 * Sets up the one root object that outlives scene changes. The first copy creates the managers,
 * then prepares sound and texts, which depend on them; it tears the managers down when it is
 * destroyed. Purchases arrive by product id in GetDiaEvent and go to the shop item held in
 * ProDictionary.
 */
#include "game/shell/GameContext.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "game/data/CarManager.h"
#include "game/data/GameDataGet.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/common/GameMgr.h"
#include "game/shell/GameInterface.h"
#include "game/shell/GameLc.h"
#include "game/shell/Managers.h"
#include "game/shell/ResManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/ProductItem.h"

void GameContext::onCreate() {
  // A scene loaded again brings its own copy of the root; the copy removes itself.
  if (gameContext && gameContext.get() != this) {
    tx::engine().destroy(&object());
    return;
  }
  tx::engine().dontDestroyOnLoad(object());
  tx::Screen::get().sleepTimeout = tx::Screen::NeverSleep;
  gameContext = this;

  GameLc::packageName = "com.pelvorn.tarvix";
  GameInterface::SetInterface(gameInterface);
  // Cleared before the managers get their callback; clearing after SetProdducts had run would lose
  // the product ids.
  ProDictionary.clear();

  std::vector<std::optional<CarTemplateLook>> looks;
  // A prefab without a model still adds an empty entry, so positions in looks match those in
  // prefabs.
  for (const CarPrefab& p : prefabs) looks.push_back(p.model ? p.look : std::nullopt);
  managers_ = std::make_shared<Managers>(looks, [this] { SetProdducts(); });

  if (isTest) {
    for (auto& car : CarManager::Instance->cars) car->SetLocked(false);
    for (int i = 0; i < static_cast<int>(MapManager::Instance->Episodes.size()); ++i)
      MapManager::Instance->UnLockedEpisode(i);
  }

  if (auto* sound = getComponent<SoundManager>())
    sound->Init();
  else
    tx::Log::error("GameContext: the root object has no SoundManager");
  TextLuangerManager::InitDicByLuange(static_cast<LanguageType>(SetManager::Instance->Language()));
  gameConfig = GameConfig{};
}

void GameContext::onDestroy() {
  // A surplus copy fails this test, so its removal leaves the live managers alone.
  if (gameContext.get() == this) {
    managers_.reset();
    gameContext = nullptr;
  }
}

tx::SceneObject* GameContext::GetAICarByName(const std::string& carname) const {
  for (auto& t : AICars)
    if (t && t->name == carname) return t.get();
  tx::Log::info("没有车__" + carname);
  return nullptr;
}

void GameContext::GetDiaEvent(const std::string& str) {
  auto it = ProDictionary.find(str);
  if (it == ProDictionary.end()) {
    tx::Log::error("purchase of unknown product " + str);
    return;
  }
  // A known id with a null handler is a separate case from an unknown id: the product is listed,
  // but no item has taken it.
  if (!it->second) {
    tx::Log::error("no shop item handles product " + str);
    return;
  }
  it->second->GetSomething();
}

// Assigns null even to ids already present, so running it again drops their handlers.
void GameContext::SetProdducts() {
  for (const auto& id : GameDataGet::Instance->GetProdductsForGooglePaly()) ProDictionary[id] = nullptr;
}
