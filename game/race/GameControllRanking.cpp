// The ranking pass, the reactions to the player's rank and lap, and the banners at the line.
#include <algorithm>
#include <numeric>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "game/data/Amount.h"
#include "game/data/MapManager.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GamePlay.h"
#include "game/race/Level.h"
#include "game/shell/SoundManager.h"
#include "game/vehicles/Zelk_AICarController.h"

// Refreshes the distance of every live car before ranking any of them, because each rank is worked
// out against the whole live list and must not mix new distances with old ones. When isForward is
// false the ranks stay as they were, but the labels, lap check and banners still run.
void GameControll::CalcuCarsDisAndRank() {
  if (isForward) {
    const std::vector<Zelk_AICarController*> live = liveActiveCars();
    for (Zelk_AICarController* c : live) c->CalculateForwardDis();
    for (Zelk_AICarController* c : live) c->CalculateRankForward(live);
  }
  UpdateRankAndLapView();
}

void GameControll::UpdateRankAndLapView() {
  Zelk_AICarController* p = player();
  if (!p) return;
  GameInfoView* info = GameInfoView::Instance.get();

  // rankTemp is the rank last shown, and a smaller number is better: going from 4 to 3 picks an
  // "up" clip. The 3 second gap limits only the voice; the label and pop-up follow every change.
  if (rankTemp != p->rank) {
    const float now = static_cast<float>(tx::clock().time);
    if (now - lastPlyaAuidoTime > 3.0f) {
      lastPlyaAuidoTime = now;
      maybeSpeak(p->rank < rankTemp ? rank_UpMusicName : rank_DownMusicName);
    }
    rankTemp = p->rank;
    if (info) {
      setLabel(info->txtRank, std::to_string(rankTemp));
      info->ShowRankChange(rankTemp);
    }
  }

  const Map* map = currentMap();
  const int laps = map ? map->lap : 0;
  if (lapTemp != p->lap) {
    // The record is built before the counters are cleared, and stored before GameOver, whose
    // results read lapdates. Going from lap 0 to 1 stores lap 1. lapTemp is also updated first, so
    // the ranking pass inside GameOver doesn't record the same lap again.
    LapdateArgs record(SaturatingAdd(lapTemp, 1), time, useNosNum, collisionNum);
    lapTemp = p->lap;
    // A layout that starts behind the line reaches lap 0 at its first crossing: not a lap yet.
    if (lapTemp == 0) return;
    useNosNum = 0;
    collisionNum = 0;
    time = 0;
    lapdates.push_back(record);
    if (info) setLabel(info->txtLap, std::to_string(SaturatingAdd(lapTemp, 1)));
    if (map && lapTemp >= laps) GameOver();
  }

  // The banner for the lap to come, once, as the player nears the line.
  GamePlay* play = GamePlay::Instance.get();
  Level* level = play ? play->currentLevel.get() : nullptr;
  if (!play || !level) return;
  const bool atMark = p->nextRankWaypoint == level->showEndPos;
  auto bannerStep = [&](bool& flag, const tx::Ref<tx::SceneObject>& tmpl) {
    // Each flag lets its banner through once, however many passes the player spends at the mark.
    if (flag || !atMark) return;
    play->CrateobjInGO(tmpl);
    flag = true;
  };
  if (laps == 1) {
    if (!fireactive && atMark) {
      fireactive = true;
      if (level->fireStartPos) level->fireStartPos->setActive(true);
    }
    bannerStep(cratefinsih, play->prefabsFINISH);
  } else if (laps == 2) {
    if (p->lap == 0) bannerStep(cratelap2, play->prefabsLAP2);
    if (p->lap == 1) bannerStep(cratefinsih, play->prefabsFINISH);
  } else if (laps == 3) {
    if (p->lap == 0) bannerStep(cratelap2, play->prefabsLAP2);
    if (p->lap == 1) bannerStep(cratelap3, play->prefabsLAP3);
    if (p->lap == 2) bannerStep(cratefinsih, play->prefabsFINISH);
  }
}

// Turns shared ranks into distinct ones, so that RowsByRank finds a free row for each car: 1, 2,
// 2, 4 becomes 1, 2, 3, 4. The stable sort settles a tie by position in cars, and empty entries
// sort last and take no number.
void GameControll::BreakRankTies() {
  std::vector<size_t> order(cars.size());
  std::iota(order.begin(), order.end(), size_t{0});
  auto rankOf = [&](size_t i) { return cars[i] ? cars[i]->rank : 1 << 30; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rankOf(a) < rankOf(b); });
  int next = 1;
  for (size_t i : order)
    if (cars[i]) cars[i]->rank = next++;
}

void GameControll::maybeSpeak(const std::vector<std::string>& clips) {
  // Draws of 0, 1 and 2 out of 0 to 9 stay silent, so about three calls in ten say nothing.
  if (clips.empty() || tx::Random::range(0, 10) < 3) return;
  const std::string& clip = clips[static_cast<size_t>(tx::Random::range(0, static_cast<int>(clips.size())))];
  if (SoundManager::Instance) SoundManager::Instance->PlayAudioUninterrupted(clip, true);
}
