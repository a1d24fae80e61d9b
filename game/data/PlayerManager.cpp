#include "game/data/PlayerManager.h"

#include "game/data/GameDataGet.h"
#include "game/data/MapManager.h"

Player PlayerManager::makePlayer() {
  PlayerInfo info = GameDataGet::Instance->GetPlayerInfo().value_or(PlayerInfo{});
  return Player(info.defaultcoins, info.defaultdiamond, info.defaultnos);
}

PlayerManager::PlayerManager() : player((Instance = this, makePlayer())) {
  player.SetStartnum(player.Startnum() + 1);
}

PlayerManager::~PlayerManager() {
  if (Instance == this) Instance = nullptr;
}

void PlayerManager::AddCoins(int num) {
  player.SetCoins(player.Coins() + num);
  player.SetGetcoins(player.Getcoins() + num);
}

bool PlayerManager::GetCoins(int num) {
  if (player.Coins() < num) return false;
  player.SetCoins(player.Coins() - num);
  return true;
}

void PlayerManager::AddTickets(int num) { player.SetTickets(player.Tickets() + num); }

bool PlayerManager::GetTickets(int num) {
  if (player.Tickets() < num) return false;
  player.SetTickets(player.Tickets() - num);
  player.SetUseddia(player.Useddia() + num);
  return true;
}

void PlayerManager::AddNos(int num) { player.SetNos(player.Nos() + num); }

bool PlayerManager::GetNos(int num) {
  if (player.Nos() < num) return false;
  player.SetNos(player.Nos() - num);
  player.SetUsednos(player.Usednos() + num);
  return true;
}

int PlayerManager::Star() const {
  int sum = 0;
  if (MapManager::Instance)
    for (auto& m : MapManager::Instance->mapList) sum += m->StarNum();
  return sum;
}

void PlayerManager::SetRemoveAds(bool v) {
  player.SetRemoveAds(v);
  RemoveAdsChanged.invoke(v);
}
