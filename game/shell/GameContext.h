#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/shell/GameConfig.h"

class PlayShare;
class GoodMono;
struct Managers;

// The application root: lives for the whole run and builds every process-wide manager once, in order.
class GameContext : public tx::Component {
  TX_COMPONENT(GameContext)
 public:
  static inline tx::Ref<GameContext> gameContext;

  bool isTest = false;
  std::vector<tx::Ref<PlayShare>> prefabs;          // player car templates, by car id
  std::vector<tx::Ref<tx::SceneObject>> AICars;     // opponent car templates
  GameConfig gameConfig;
  std::map<std::string, tx::Ref<GoodMono>> ProDictionary;

  tx::SceneObject* GetAICarByName(const std::string& carname) const;
  void GetDiaEvent(const std::string& str);
  void SetProdducts();

  void onCreate() override;
  void onDestroy() override;

 private:
  std::shared_ptr<Managers> managers_;
};
