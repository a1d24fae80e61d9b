#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/CarManager.h"
#include "game/shell/GameConfig.h"

class PlayShare;
class GameInterface;
class ProductItem;
class Managers;

// A player car template: its model (the root component) and what the car roster reads of it; the
// look is none when the template is missing.
struct CarPrefab {
  tx::Ref<PlayShare> model;
  std::optional<CarTemplateLook> look;
};

// The application root: lives for the whole run and builds every process-wide manager once, in order.
class GameContext : public tx::Component {
  TX_COMPONENT(GameContext)
 public:
  static inline tx::Ref<GameContext> gameContext;

  bool isTest = false;
  std::vector<CarPrefab> prefabs;                   // player car templates, by car id
  std::vector<tx::Ref<tx::SceneObject>> AICars;     // opponent car templates
  GameConfig gameConfig;
  std::map<std::string, tx::Ref<ProductItem>> ProDictionary;
  // What the bridge asks of the game on a confirmed reward; set by the scene that builds the root,
  // installed at creation.
  std::shared_ptr<GameInterface> gameInterface;

  tx::SceneObject* GetAICarByName(const std::string& carname) const;
  void GetDiaEvent(const std::string& str);
  void SetProdducts();

  void onCreate() override;
  void onDestroy() override;

 private:
  std::shared_ptr<Managers> managers_;
};
