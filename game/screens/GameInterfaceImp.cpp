/*
 * Pays out a confirmed reward, choosing what to give from the pending kind in GameMgr::gt and from
 * whether the active scene is the garage. The garage takes free coins, nitro and the bonus chance;
 * other scenes take free coins, nitro and the doubled race reward. A kind its scene does not take
 * ends in a log line and changes nothing. Other screens set the kind, and where needed allRecond,
 * RewardPanel or action, before the reward is confirmed.
 */
#include "game/screens/GameInterfaceImp.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/common/GameMgr.h"
#include "game/data/Amount.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameInfoView.h"
#include "game/screens/CarsView.h"
#include "game/screens/MapView.h"
#include "game/screens/SidePanels.h"
#include "game/ui/MessageWindow.h"

namespace {

constexpr int kFreeCoins = 10000;
constexpr int kFreeNos = 3;

// A short notice for the player; also logged, so headless runs show it.
void notice(const std::string& text) {
  tx::Log::info("notice: " + text);
  if (MessageWindow::Instance) MessageWindow::Instance->ShowMessageTusi(text);
}

std::string getText() { return TextLuangerManager::TextOrEmpty(TextTag::Get); }
std::string coinText() { return TextLuangerManager::TextOrEmpty(TextTag::Coin); }

const char* kindName(AdGetType t) {
  switch (t) {
    case AdGetType::FreeCoins: return "FreeCoins";
    case AdGetType::FreeNos: return "FreeNos";
    case AdGetType::FreeDiamond: return "FreeDiamond";
    case AdGetType::DoubleReward: return "DoubleReward";
    case AdGetType::FreeBonus: return "FreeBonus";
    case AdGetType::CarUpMax: return "CarUpMax";
  }
  // Reached only by a value outside the enumeration's listed kinds.
  return "?";
}

// Changes the profile and tells the player; refreshing counters on screen is left to the caller,
// since they differ by scene.
void grantCoins(PlayerManager& pm) {
  pm.AddCoins(kFreeCoins);
  notice(getText() + std::to_string(kFreeCoins) + coinText());
}

void grantNos(PlayerManager& pm) {
  pm.AddNos(kFreeNos);
  notice(getText() + std::to_string(kFreeNos) + " Nos.");
}

}  // namespace

void GameInterfaceImp::AddCoins(int) {
  tx::Scene* scene = tx::engine().activeScene();
  // With no active scene the reward is handled as outside the garage.
  const bool garage = scene && scene->name() == "Garage";
  // Copied once, so the choice and the final log line agree even if the pending kind changes
  // meanwhile.
  const AdGetType kind = GameMgr::gt;
  PlayerManager* pm = PlayerManager::Instance;
  if (!pm) {
    tx::Log::error(std::string("reward ") + kindName(kind) + " not granted: there is no player profile");
    return;
  }

  if (!garage) {
    switch (kind) {
      case AdGetType::FreeCoins:
        grantCoins(*pm);
        return;
      case AdGetType::FreeNos:
        grantNos(*pm);
        // In a race the info overlay counts the charges.
        if (GameInfoView::Instance && GameInfoView::Instance->txtNos)
          GameInfoView::Instance->txtNos->setText("X" + std::to_string(pm->Nos()));
        return;
      case AdGetType::DoubleReward: {
        // The race paid its reward once already; this pays it again, once, and announces the total.
        const int again = allRecond;
        // Cleared before the payment, so a second confirmation finds 0 and pays nothing.
        allRecond = 0;
        if (RewardPanel) tx::engine().destroy(&RewardPanel->object());
        // The static reference is dropped together with the panel, so nothing keeps pointing at
        // the destroyed one.
        RewardPanel = nullptr;
        if (again <= 0) {
          tx::Log::info("double reward confirmed again: the race reward was doubled already");
          return;
        }
        pm->AddCoins(again);
        // With a race reward of 500, another 500 is added and the notice says 1000.
        notice(getText() + std::to_string(SaturatingAdd(again, again)) + coinText());
        return;
      }
      default:
        break;
    }
  } else {
    switch (kind) {
      case AdGetType::FreeBonus:
        notice("Got 1 Free Chance");
        if (Bonus::Instance)
          Bonus::Instance->StartBonus();
        else
          tx::Log::warning("free chance: the garage has no lottery strip");
        return;
      case AdGetType::FreeNos:
        grantNos(*pm);
        if (CarsView::Instance) CarsView::Instance->UpdateNos();
        if (MapView::Instance) MapView::Instance->UpdateTopText();
        if (action) {
          // Moved out and cleared before it runs, so it runs once and may leave a new action
          // behind without having it erased.
          auto run = std::move(action);
          action = nullptr;
          run();
        }
        return;
      case AdGetType::FreeCoins:
        grantCoins(*pm);
        if (CarsView::Instance) CarsView::Instance->UpdateCoins();
        if (MapView::Instance) MapView::Instance->UpdateTopText();
        return;
      default:
        break;
    }
  }
  // Reached, for example, by CarUpMax in any scene, FreeBonus outside the garage and DoubleReward
  // inside it.
  tx::Log::info(std::string("reward ") + kindName(kind) + " grants nothing in scene '" + (scene ? scene->name() : "") + "'");
}
