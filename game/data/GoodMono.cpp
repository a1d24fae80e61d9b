/*
 * Hands the contents of one goods item to the player. Init looks up the goods row and registers
 * the object under the row's item name; GetSomething later pays out from that row. With no row,
 * GoodName gives an empty string and GetSomething grants nothing.
 */
#include "game/data/GoodMono.h"

#include "engine/core/Log.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/shell/GameContext.h"
#include "game/shell/SoundManager.h"

const std::string& GoodMono::GoodName() const {
  static const std::string none;
  return goodinfo ? goodinfo->itemName : none;
}

void GoodMono::Init(int goodid) {
  goodinfo = GameDataGet::Instance->GetGoodInfo(goodid);
  if (!goodinfo) return;
  if (GameContext::gameContext) GameContext::gameContext->ProDictionary[goodinfo->itemName] = this;
}

void GoodMono::GetSomething() {
  if (!goodinfo) {
    tx::Log::error("GoodMono on '" + object().name + "' has no goods row");
    return;
  }
  PlayerManager& pm = *PlayerManager::Instance;
  pm.AddCoins(goodinfo->coinsnum);
  pm.AddTickets(goodinfo->diamondnum);
  pm.AddNos(goodinfo->nosnum);
  // A purchase never turns advertisements back on.
  if (!pm.RemoveAds()) pm.SetRemoveAds(goodinfo->removeads);
  if (!goodinfo->carids.empty() && CarManager::Instance) {
    // A first id of -1 stands for every car; otherwise a list such as {3, 5} unlocks just those
    // two.
    if (goodinfo->carids[0] == -1)
      CarManager::Instance->UnLockedAllCar();
    else
      for (int id : goodinfo->carids) CarManager::Instance->UnLockedOneCar(id);
  }
  pm.SetGoodHave(goodinfo->id);
  if (SoundManager::Instance) SoundManager::Instance->PlayAudio("reward");
}
