#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/shell/GameInterface.h"
#include "game/ui/RewardPanel.h"

// Grants a confirmed reward by the pending kind (GameMgr::gt) and the active scene.
class GameInterfaceImp : public GameInterface {
 public:
  // The race reward total, set by the results screen and spent by the double reward. Both live with the
  // offer in game/ui, where the results screen (game/race, below this folder) can set them.
  static inline int& allRecond = ::RewardPanel::allRecond;
  // The open double-reward panel, or none.
  static inline tx::Ref<tx::Component>& RewardPanel = ::RewardPanel::Current;
  // Runs after a nitro reward in the garage (the level map leaves its race start here).
  static inline std::function<void()> action;

  // `num` is ignored: what is granted follows the pending kind.
  void AddCoins(int num) override;
};
