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
#include "game/shell/GameInterfaceImp.h"
#include "game/shell/GameLc.h"
#include "game/shell/ResManager.h"
#include "game/shell/SoundManager.h"
#include "game/data/GoodMono.h"

// The process-wide managers, in the order they are built; destroyed in reverse.
struct Managers {
  std::unique_ptr<GameDataGet> gameData;
  std::unique_ptr<PlayerManager> player;
  std::unique_ptr<SetManager> settings;
  std::unique_ptr<GameMgr> race;
  std::unique_ptr<ResManager> res;
  std::unique_ptr<CarManager> cars;
  std::unique_ptr<MapManager> maps;

  ~Managers() {
    maps.reset();
    cars.reset();
    res.reset();
    race.reset();
    settings.reset();
    player.reset();
    gameData.reset();
  }
};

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
  GameInterface::SetInterface(std::make_shared<GameInterfaceImp>());
  ProDictionary.clear();

  managers_ = std::make_shared<Managers>();
  managers_->gameData = std::make_unique<GameDataGet>();
  SetProdducts();
  managers_->player = std::make_unique<PlayerManager>();
  managers_->settings = std::make_unique<SetManager>();
  managers_->race = std::make_unique<GameMgr>();
  managers_->res = std::make_unique<ResManager>();
  managers_->cars = std::make_unique<CarManager>(prefabs);
  managers_->maps = std::make_unique<MapManager>();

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
  if (!it->second) {
    tx::Log::error("no shop item handles product " + str);
    return;
  }
  it->second->GetSomething();
}

void GameContext::SetProdducts() {
  for (const auto& id : GameDataGet::Instance->GetProdductsForGooglePaly()) ProDictionary[id] = nullptr;
}
