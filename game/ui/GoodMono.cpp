#include "game/ui/GoodMono.h"

#include "engine/core/Log.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/ui/MessageWindow.h"
#include "game/shell/GameContext.h"
#include "game/shell/SoundManager.h"

const std::string& GoodMono::GoodName() const {
  static const std::string none;
  return goodinfo ? goodinfo->itemName : none;
}

void GoodMono::Init(int goodid) {
  goodinfo = GameDataGet::Instance->GetGoodInfo(goodid);
  if (!goodinfo) return;
  if (GameContext::gameContext)
    GameContext::gameContext->ProDictionary[goodinfo->itemName] = this;
  else
    tx::Log::error("GoodMono: no application root to register " + goodinfo->itemName + " with");
}

void GoodMono::GetSomething() {
  if (!goodinfo) {
    tx::Log::error("GoodMono on '" + object().name + "' has no goods row");
    return;
  }
  if (!PlayerManager::Instance) {
    tx::Log::error("GoodMono: no player profile to grant to");
    return;
  }
  PlayerManager& pm = *PlayerManager::Instance;
  pm.AddCoins(goodinfo->coinsnum);
  pm.AddTickets(goodinfo->diamondnum);
  pm.AddNos(goodinfo->nosnum);
  // A purchase never turns advertisements back on.
  if (!pm.RemoveAds()) pm.SetRemoveAds(goodinfo->removeads);
  if (!goodinfo->carids.empty() && CarManager::Instance) {
    if (goodinfo->carids[0] == -1)
      CarManager::Instance->UnLockedAllCar();
    else
      for (int id : goodinfo->carids) CarManager::Instance->UnLockedOneCar(id);
  }
  std::string message = TextLuangerManager::GetStringById(goodinfo->des).value_or("");
  if (MessageWindow::Instance) {
    if (tusi)
      MessageWindow::Instance->ShowMessageTusi(message);
    else
      MessageWindow::Instance->ShowGiftOrAward(nullptr, message);
  }
  pm.SetGoodHave(goodinfo->id);
  if (SoundManager::Instance) SoundManager::Instance->PlayAudio("reward");
}
