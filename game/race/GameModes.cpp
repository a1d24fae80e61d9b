#include "game/race/GameModes.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/data/Amount.h"
#include "game/data/MapManager.h"
#include "game/race/GameInfoView.h"
#include "game/race/MiniMap.h"
#include "game/shell/SoundManager.h"
#include "game/vehicles/Zelk_AICarController.h"

namespace {

void setActive(const tx::Ref<tx::Text>& label, bool on) {
  if (label) label->object().setActive(on);
}

// The parent of the knock-out countdown: the box it sits in.
tx::SceneObject* knockOutBox(const GameInfoView& info) {
  if (!info.txtNexteltminationTime) return nullptr;
  tx::Transform* parent = info.txtNexteltminationTime->transform().parent();
  return parent ? &parent->object() : nullptr;
}

// Lap label shown, the elimination's widgets removed: every mode but the elimination.
void plainRaceOverlay() {
  if (GameInfoView* info = GameInfoView::Instance.get()) {
    setActive(info->txtLap, true);
    info->DestroySomeThing();
  }
}

// Writes the stars when any were earned (the map keeps only a better count).
void recordStars(int star) {
  if (star <= 0 || !MapManager::Instance || !MapManager::Instance->currentMap) return;
  MapManager::Instance->currentMap->SetStarNum(star);
}

}  // namespace

// ---- classic ----

GC_Classics::GC_Classics() { plainRaceOverlay(); }

void GC_Classics::CalculateStar(int rank) {
  if (rank >= 1 && rank <= 3) star = 4 - rank;
  recordStars(star);
  PassCurrentMap();
}

// ---- time limit ----

GC_LimitTime::GC_LimitTime() {
  const Map* map = currentMap();
  passTime = map ? map->passtimer : 0.0f;
  if (GameInfoView* info = GameInfoView::Instance.get()) info->ShowLimitTime(passTime);
  plainRaceOverlay();
}

void GC_LimitTime::CalculateStar(int rank) {
  (void)rank;
  const float d = alltime - passTime;
  if (d <= 0.0f)
    star = 3;
  else if (d <= 15.0f)
    star = 2;
  else if (d <= 30.0f)
    star = 1;
  recordStars(star);
  PassCurrentMap();
}

// ---- elimination ----

GC_WeedOut::GC_WeedOut() {
  weedOutTimer = 0;
  if (GameInfoView* info = GameInfoView::Instance.get()) {
    setActive(info->txtLap, true);
    if (tx::SceneObject* box = knockOutBox(*info)) box->setActive(true);
    setActive(info->txtOut, false);
    setLabel(info->txtNexteltminationTime, "15");
    setActive(info->txtPlayerOutTime, false);
  }
}

void GC_WeedOut::CalculateStar(int rank) {
  const Zelk_AICarController* p = player();
  const Map* map = currentMap();
  if (!p || !map || p->lap < map->lap) return;  // knocked out: nothing at all
  if (rank == 1)
    star = 3;
  else if (rank == 2 || rank == 3)
    star = 2;
  else if (rank == 4)
    star = 1;
  recordStars(star);
  PassCurrentMap();
}

void GC_WeedOut::CalculateAndUpdateTime() {
  const float delta = tx::clock().deltaTime;
  millisecond += delta;
  if (millisecond >= 1.0f) {
    millisecond -= 1.0f;
    weedOutTimer = SaturatingAdd(weedOutTimer, 1);
    SecondTicked();
    // With the player alone on the track the knock-outs are over: the remaining laps are the win.
    if (!over && activeCars.size() > 1) {
      GameInfoView* info = GameInfoView::Instance.get();
      if (info) setLabel(info->txtNexteltminationTime, std::to_string(15 - weedOutTimer));
      if (weedOutTimer == 15) {
        WeekOut();
        weedOutTimer = 0;
      } else if (weedOutTimer >= 10 && info) {
        info->ShowPlayerOutTime(std::to_string(15 - weedOutTimer));
      }
    }
  }
  RefreshFastLabels(delta);
}

void GC_WeedOut::WeekOut() {
  const std::vector<Zelk_AICarController*> live = liveActiveCars();
  // The last car standing is not knocked out.
  if (live.size() <= 1) return;
  Zelk_AICarController* last = nullptr;
  for (Zelk_AICarController* c : live)
    if (!last || c->rank > last->rank) last = c;
  if (last == player()) {
    GameOver();
    return;
  }
  if (SoundManager::Instance) SoundManager::Instance->PlayAudio(MusicName::racerout);
  last->object().setActive(false);
  if (auto* marker = last->getComponent<MapMarker>()) marker->Disabled();
  activeCars.erase(std::remove(activeCars.begin(), activeCars.end(), tx::Ref<Zelk_AICarController>(last)),
                   activeCars.end());
  if (GameInfoView* info = GameInfoView::Instance.get()) {
    info->ShowtxtOut(last->racername + "  OUT");
    setLabel(info->txtCarsNum, "/" + std::to_string(activeCars.size()));
    // The last opponent is out: no countdown any more.
    if (activeCars.size() <= 1)
      if (tx::SceneObject* box = knockOutBox(*info)) box->setActive(false);
  }
}

OverArgs GC_WeedOut::Settlement() {
  const Map* map = currentMap();
  const int laps = map ? map->lap : 0;
  std::vector<OverRankInfoArgs> rows = RowsByRank();
  // Knocked out, or not through the last lap when the race ended: no time to show.
  for (OverRankInfoArgs& row : rows)
    if (row.alllap < laps) row.time = "OUT";
  return MakeOverArgs(std::move(rows));
}

// ---- exam ----

GC_Exam::GC_Exam() { plainRaceOverlay(); }

void GC_Exam::CalculateStar(int rank) { star = rank == 1 ? 3 : 0; }
