/*
 * Publishes the newest manager and puts the static panel and reward choices back to their
 * defaults.
 */
#include "game/common/GameMgr.h"

GameMgr::GameMgr() {
  Instance = this;
  bp = BackPanel::Normal;
  gt = AdGetType::FreeCoins;
}

GameMgr::~GameMgr() {
  if (Instance == this) Instance = nullptr;
}
