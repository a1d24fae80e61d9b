// The race end: stars, map progress and unlocks, the results record, and the results screen.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "game/data/MapManager.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/InputSystem.h"
#include "game/race/OverView.h"
#include "game/shell/GameContext.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_WheelCollider.h"

void GameControll::GameOver() {
  if (over) return;
  // Set first: the last ranking pass below may see the player cross the line once more.
  over = true;
  start = false;
  Map* map = currentMap();
  const float besttime = map ? map->BestTime() : 0.0f;
  alltime = static_cast<float>(minute) * 60.0f + static_cast<float>(second) + millisecond;

  CalcuCarsDisAndRank();
  BreakRankTies();
  Zelk_AICarController* p = player();
  CalculateStar(p ? p->rank : static_cast<int>(cars.size()));

  // The player's own driver takes the car on from here.
  if (p) {
    if (playerCarControll) playerCarControll->AIController = true;
    p->setEnabled(true);
    p->nextWaypoint = p->nextRankWaypoint;
  }
  if (GameInfoView::Instance && GameInfoView::Instance->UIGameObject)
    GameInfoView::Instance->UIGameObject->setActive(false);
  if (GameView::Instance) GameView::Instance->Hide();
  if (InputSystem::Instance) InputSystem::Instance->setEnabled(false);
  if (GamePlay::Instance) GamePlay::Instance->setEnabled(false);

  OverArgs oa = Settlement();
  if (map) {
    oa.SetInfo(besttime != 0.0f, besttime, alltime - besttime, map->first_price, map->record);
    if (oa.star > 0) {
      oa.passAward = map->award[static_cast<size_t>(std::clamp(oa.star, 1, 3) - 1)];
      if (MapManager::Instance) MapManager::Instance->UnLockedNextEpisodeOrNextMap();
    }
  }
  results = oa;
  if (OverView::Instance)
    OverView::Instance->startRoutine(ShowOverPanel(oa), "ShowOverPanel");
  else
    tx::Log::warning("GameControll.GameOver: no results panel to show the race's results");
}

namespace {

// What the results show for a car: an opponent's table name is its template's ("AI_Hornet"), whose
// prefix only marks it as an opponent's; the player's car has its name as it is.
std::string shownCarName(const std::string& carname) {
  constexpr std::string_view kOpponent = "AI_";
  if (carname.size() > kOpponent.size() && carname.starts_with(kOpponent))
    return carname.substr(kOpponent.size());
  return carname;
}

}  // namespace

std::vector<OverRankInfoArgs> GameControll::RowsByRank() const {
  std::vector<OverRankInfoArgs> rows(cars.size());
  std::vector<bool> taken(cars.size(), false);
  for (const auto& ref : cars) {
    const Zelk_AICarController* c = ref.get();
    if (!c) continue;
    const bool isPlayer = c == player();
    size_t at = static_cast<size_t>(std::max(c->rank - 1, 0));
    if (at >= rows.size() || taken[at]) {
      // Ranks are distinct after the race end's tie break; anything else is a fault worth seeing.
      tx::Log::error("GameControll.Settlement: rank " + std::to_string(c->rank) + " of '" + c->racername +
                     "' is out of place");
      at = static_cast<size_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
      if (at >= rows.size()) continue;
    }
    rows[at] = OverRankInfoArgs(c->rank, c->racername, c->cl, shownCarName(c->carname),
                                isPlayer ? alltime : c->alltime, isPlayer, c->lap);
    taken[at] = true;
  }
  return rows;
}

OverArgs GameControll::Settlement() {
  std::vector<OverRankInfoArgs> rows = RowsByRank();
  size_t p = 0;
  for (size_t j = 0; j < rows.size(); ++j)
    if (rows[j].isPlayer) p = j;
  // The cars behind the player have usually not finished yet: they are shown 0.6 s apart per place.
  for (size_t j = p + 1; j < rows.size(); ++j) {
    rows[j].timer += static_cast<float>(j) * 0.6f;
    rows[j].SetTime();
  }
  return MakeOverArgs(std::move(rows));
}

OverArgs GameControll::MakeOverArgs(std::vector<OverRankInfoArgs> rows) const {
  const Map* map = currentMap();
  int episodeName = 0;
  if (map && MapManager::Instance)
    for (const auto& episode : MapManager::Instance->Episodes)
      if (std::find(episode->maps.begin(), episode->maps.end(), map) != episode->maps.end())
        episodeName = episode->episode_name;
  const int multiple = GameContext::gameContext ? GameContext::gameContext->gameConfig.rewadMultiple : 1;
  const Zelk_AICarController* p = player();
  return OverArgs(std::move(rows), lapdates, star, map ? map->id : 0, map && map->isexam, episodeName,
                  p ? p->rank : 0, multiple);
}

void GameControll::CalculateStar(int rank) { (void)rank; }

void GameControll::PassCurrentMap() {
  Map* map = currentMap();
  if (!map) return;
  if (!map->isexam) {
    map->SetBestTime(alltime);
    return;
  }
  MapManager* maps = MapManager::Instance;
  if (!maps || maps->Episodes.empty()) return;
  const auto& last = maps->Episodes.back()->maps;
  if (std::find(last.begin(), last.end(), map) == last.end()) maps->UnLockedEpisode(map->episodeid);
}

tx::Routine GameControll::ShowOverPanel(OverArgs oa) {
  OverView* view = OverView::Instance.get();
  if (!view) co_return;
  view->overargs = oa;
  if (playerCarControll && playerCarControll->rigid) playerCarControll->rigid->setDrag(0.05f);
  view->ShowSuccess(oa.winorlose);
  co_await tx::seconds(1.2f);
  if (Zelk_CarControllerV3* car = playerCarControll.get()) {
    if (car->RearLeftWheelCollider) car->RearLeftWheelCollider->SetAudioMute();
    if (car->RearRightWheelCollider) car->RearRightWheelCollider->SetAudioMute();
  }
  if (Zelk_Camera::Instance) Zelk_Camera::Instance->AutoChange();
  if (view->imgWinOrLose) view->imgWinOrLose->object().setActive(false);
  view->OnBtnNextClick();
}
