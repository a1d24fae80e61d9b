/*
 * Applies the rules for changing the profile that Player itself does not check. Negative amounts
 * are refused, additions go through SaturatingAdd, and spending succeeds only when the balance
 * covers it. Each change is saved at once by Player's setters, and the running totals are updated
 * in the same call.
 */
#include "game/data/PlayerManager.h"

#include <string>

#include "engine/core/Log.h"
#include "game/data/Amount.h"
#include "game/data/GameDataGet.h"
#include "game/data/MapManager.h"

namespace {

// A negative amount would turn an add into a charge and a spend into a gift: refused.
bool refusedAsNegative(const char* operation, int num) {
  if (num >= 0) return false;
  tx::Log::error(std::string("PlayerManager: ") + operation + "(" + std::to_string(num) +
                 ") refused: amounts are never negative");
  return true;
}

}  // namespace

Player PlayerManager::makePlayer() {
  // A missing player row falls back to the defaults built into PlayerInfo.
  PlayerInfo info = GameDataGet::Instance->GetPlayerInfo().value_or(PlayerInfo{});
  return Player(info.defaultcoins, info.defaultdiamond, info.defaultnos);
}

// The comma expression sets Instance before the profile is loaded. At that moment player and
// RemoveAdsChanged are not yet constructed, so code reached from makePlayer must not use them.
PlayerManager::PlayerManager() : player((Instance = this, makePlayer())) {
  player.SetStartnum(SaturatingAdd(player.Startnum(), 1));
}

PlayerManager::~PlayerManager() {
  // If another manager has taken over Instance, its pointer must survive this destructor.
  if (Instance == this) Instance = nullptr;
}

void PlayerManager::AddCoins(int num) {
  if (refusedAsNegative("AddCoins", num)) return;
  player.SetCoins(SaturatingAdd(player.Coins(), num));
  player.SetGetcoins(SaturatingAdd(player.Getcoins(), num));
}

bool PlayerManager::GetCoins(int num) {
  if (refusedAsNegative("GetCoins", num)) return false;
  // All or nothing: with 50 coins, a request for 80 returns false and changes nothing, while 50
  // leaves 0. After both checks the subtraction cannot go below zero.
  if (player.Coins() < num) return false;
  player.SetCoins(player.Coins() - num);
  return true;
}

void PlayerManager::AddTickets(int num) {
  if (refusedAsNegative("AddTickets", num)) return;
  player.SetTickets(SaturatingAdd(player.Tickets(), num));
}

bool PlayerManager::GetTickets(int num) {
  if (refusedAsNegative("GetTickets", num)) return false;
  if (player.Tickets() < num) return false;
  player.SetTickets(player.Tickets() - num);
  player.SetUseddia(SaturatingAdd(player.Useddia(), num));
  return true;
}

void PlayerManager::AddNos(int num) {
  if (refusedAsNegative("AddNos", num)) return;
  player.SetNos(SaturatingAdd(player.Nos(), num));
}

bool PlayerManager::GetNos(int num) {
  if (refusedAsNegative("GetNos", num)) return false;
  if (player.Nos() < num) return false;
  player.SetNos(player.Nos() - num);
  player.SetUsednos(SaturatingAdd(player.Usednos(), num));
  return true;
}

int PlayerManager::Star() const {
  int sum = 0;
  // Without a map manager the sum is 0.
  if (MapManager::Instance)
    for (auto& m : MapManager::Instance->mapList) sum = SaturatingAdd(sum, m->StarNum());
  return sum;
}

void PlayerManager::SetRemoveAds(bool v) {
  player.SetRemoveAds(v);
  RemoveAdsChanged.invoke(v);
}
