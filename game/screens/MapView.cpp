/*
 * Runs the level map, an endless row of episode pages from which the player picks a map and starts
 * a race. MapView slides the pages, EpisodeSelect fills one page from its episode, MapSelelct
 * shows one map card, and TouchMap tells taps from flicks. A tap reaches a card by a ray through
 * the physics world and ends in MapClick, while a flick ends in Move; both settle MapManager's
 * currentMap, which Play then reads. StartUp has to finish its setup before paging works, and
 * canmove and openingMove keep two slides from running at once.
 */
#include "game/screens/MapView.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/KeyMap.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/common/Help.h"
#include "game/data/CarManager.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/screens/GameInterfaceImp.h"
#include "game/screens/ShopView.h"
#include "game/shell/GameManager.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UiSound.h"

namespace {

// The desktop's Enter key (Return and the keypad's Enter).
constexpr const char* kEnterKey = "enter";

void setText(const tx::Ref<tx::Text>& txt, const std::string& s) {
  if (txt) txt->setText(s);
}

void setActive(const tx::Ref<tx::SceneObject>& obj, bool on) {
  if (obj) obj->setActive(on);
}

// A missing object counts as inactive, so key handling passes over screens the scene does not
// have.
bool activeInHierarchy(const tx::Ref<tx::SceneObject>& obj) { return obj && obj->activeInHierarchy(); }

// A data text on the widget, in the chosen language now and after every change of language.
void showDataText(const tx::Ref<tx::Text>& txt, int id) {
  if (!txt) return;
  auto* item = txt->object().getComponent<UIWjTextInt>();
  if (!item) item = txt->object().addComponent<UIWjTextInt>();
  item->Init(id);
  TextLuangerManager::RegisterTextAndUpdate(item);
}

// An index outside the list gives a null sprite instead of reading past its end.
std::shared_ptr<tx::Sprite> spriteAt(const std::vector<std::shared_ptr<tx::Sprite>>& list, int i) {
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(i)];
}

// The remainder of a negative number is negative in C++, so n is added before the second one:
// wrap(-1, 5) is 4 and wrap(5, 5) is 0. n must be above 0.
int wrap(int i, int n) { return ((i % n) + n) % n; }

// The ray a camera casts through a screen pixel (origin bottom-left), as its picture is drawn.
void rayThrough(const tx::Camera& cam, tx::Vec2 screen, tx::Vec3& origin, tx::Vec3& direction) {
  const tx::Vec2 size = tx::Screen::get().size();
  const tx::Rect& vp = cam.viewport;
  const float w = size.x * vp.width, h = size.y * vp.height;
  // Turns the pixel into -1 to 1 across the viewport: on a full view 1920 wide, x = 1440 gives
  // 0.5.
  const float nx = (screen.x - size.x * vp.x) / w * 2.0f - 1.0f;
  const float ny = (screen.y - size.y * vp.y) / h * 2.0f - 1.0f;
  const float aspect = w / h;
  const float halfTan = std::tan(cam.verticalFieldOfView(aspect) * tx::kDeg2Rad * 0.5f);
  const tx::Transform& t = cam.transform();
  origin = t.position();
  // The direction is one unit deep along the view and is not normalised. The sideways share is
  // widened by the aspect because the half angle is the vertical one.
  direction = t.forward() + t.right() * (nx * halfTan * aspect) + t.up() * (ny * halfTan);
}

}  // namespace

// ---- MapView ------------------------------------------------------------------------------------

void MapView::onCreate() {
  PanelBase<MapView>::onCreate();
  // A loading screen assigned beforehand is kept; otherwise it is looked up by name, and without
  // one LoadGameByVideo cannot start a race.
  if (!Load) {
    if (tx::Scene* scene = object().scene()) Load = scene->findByName(kLoadingScreenName);
    if (!Load)
      tx::Log::error(std::string("MapView: the scene has no race-loading screen '") + kLoadingScreenName +
                     "'");
  }
  // The listeners hold the map by reference: a button outliving it does nothing.
  tx::Ref<MapView> self(this);
  // Turns a member function without arguments into a listener that tests the map before calling
  // it.
  auto call = [self](void (MapView::*handler)()) {
    return RegisterNull([self, handler] {
      if (self) (self.get()->*handler)();
    });
  };
  auto shop = RegisterNum([self](int page) {
    if (self) self->OnOpenShowPanel(page);
  });
  RegisterBtn(btnBack, call(&MapView::OnBtnBackClick));
  // Cancel and Close both decline the nitro offer and go on to the race; only Ok takes the offer.
  RegisterBtn(btnCancel, call(&MapView::LoadGame));
  RegisterBtn(btnClose, call(&MapView::LoadGame));
  RegisterBtn(btnOk, call(&MapView::OnBtnGetFreeNosClick));
  RegisterBtn(btnGetFree, call(&MapView::OnBtnGetFreeCoinsClick));
  RegisterBtn(btnPlay, call(&MapView::OnBtnPlayClick));
  RegisterBtn(btnGetDiamond, shop, kShopDiamondsPage);
  RegisterBtn(btnGetCoins, shop, kShopCoinsPage);
  RegisterBtn(btnGetNos, shop, kShopNitroPage);
  RegisterBtn(btnRank, call(&MapView::OnBtnRankClick));
  RegisterBtn(btnLevel, call(&MapView::OnBtnLevelClick));
  if (btnLast) btnLast->RegisterClick(call(&MapView::OnBtnLastClick));
  if (btnNext) btnNext->RegisterClick(call(&MapView::OnBtnNextClick));
}

void MapView::onStart() { startRoutine(StartUp(), "StartUp"); }

// Fills the pages, measures the row and brings the current episode to the centre. If the first or
// last page is missing it stops with started still false, so paging stays off.
tx::Routine MapView::StartUp() {
  // The pages are filled and measured one frame after the start, not during it.
  co_await tx::nextFrame();
  for (auto& es : ess)
    if (es) es->Init();
  const int n = static_cast<int>(eps.size());
  if (n == 0 || !eps[0] || !eps.back()) {
    tx::Log::error("MapView: the level map has no pages");
    co_return;
  }
  // The limits are the outer edges of the row. Five pages 1000 wide with centres from -1000 to
  // 3000 give minx = -1500 and maxx = 3500.
  width = eps[0]->rect().width;
  minx = eps[0]->transform().localPosition().x - width / 2;
  maxx = eps.back()->transform().localPosition().x + width / 2;
  // Page k holds episode k - 1, so the current episode's page is one on.
  const int episode = MapManager::Instance ? MapManager::Instance->GetCurrentMapInEpisode() : 0;
  // Wrapping sends the last episode to page 0, left of the centre: with five pages, episode 4
  // gives wrap(5, 5) = 0.
  currentIndex = wrap(episode + 1, n);
  PlaceCurrentMarker();
  started = true;
  // Page 1 rests at the centre as laid out.
  if (currentIndex != 1) OnStartMove(currentIndex - 1);
}

void MapView::ShowPanel() {
  Show();
  setActive(carContatiner, false);
  UpdateTopText();
  // HandleKeys compares this with the current frame, so the key press that opened the map does not
  // act on it too.
  shownFrame = tx::engine().clock().frameCount;
  if (dontMove) {
    dontMove->setActive(false);
    // A wait left from an earlier opening is stopped first, or it would reveal the pages before
    // this opening's delay is over.
    stopRoutine("ShowPages");
    startRoutine(ShowPagesLater(), "ShowPages");
  }
}

tx::Routine MapView::ShowPagesLater() {
  co_await tx::seconds(kShowPagesDelay);
  setActive(dontMove, true);
}

// The car container is hidden while the map is open and comes back here.
void MapView::HidePanel() {
  Hide();
  setActive(carContatiner, true);
}

void MapView::UpdateTopText() {
  PlayerManager* pm = PlayerManager::Instance;
  if (!pm) return;
  setText(txtPlayerCoins, std::to_string(pm->Coins()));
  setText(txtPlayerTickets, std::to_string(pm->Tickets()));
  setText(txtPlayerNos, std::to_string(pm->Nos()));
}

// The race does not start here: the game manager gets a callback, which raises the loading screen
// if the map still exists by then.
void MapView::LoadGame() {
  PlayUiSound("start");
  tx::Ref<MapView> self(this);
  GameManager::LoadGame([self] {
    if (self) self->LoadGameByVideo();
  });
}

void MapView::LoadGameByVideo() {
  if (!Load) {
    tx::Log::error("MapView: no race-loading screen to start the race with");
    return;
  }
  Load->setActive(true);
}

// World positions are used, as the marker and the dots may have different parents. Without a dot
// for the page the marker stays where it is.
void MapView::PlaceCurrentMarker() {
  if (!imgCurrentEp || currentIndex < 0 || currentIndex >= static_cast<int>(imgEps.size())) return;
  if (const auto& dot = imgEps[static_cast<size_t>(currentIndex)])
    imgCurrentEp->transform().setPosition(dot->transform().position());
}

// Moving the row to the right brings in the page on the left, hence the lower index. Requests made
// before StartUp is done, or during a slide, are dropped and not queued.
void MapView::Move(bool isRight) {
  if (!canmove || !started || openingMove || eps.empty()) return;
  // Cleared before the slide starts and set again by MoveRoutine at its end, on the failing path
  // too.
  canmove = false;
  const int n = static_cast<int>(eps.size());
  const int target = isRight ? wrap(currentIndex - 1, n) : wrap(currentIndex + 1, n);
  startRoutine(MoveRoutine(target, isRight, kPagingSpeed, true), "Move");
}

// Brings the first page shown to the centre. currentIndex already names that page, so the slide
// runs with paging off and must not count it again.
void MapView::OnStartMove(int num) {
  const int n = static_cast<int>(eps.size());
  if (n == 0) return;
  openingMove = true;
  if (num < 0)
    startRoutine(MoveRoutine(0, true, kOpeningSpeed, false), "Move");
  else
    startRoutine(MoveRoutine(wrap(num + 1, n), false, kOpeningSpeed, false), "Move");
}

// Slides the whole row by moving one carrier: it is put on the target page, takes all pages as
// children, travels to the centre and hands them back. The target page therefore ends exactly
// where the carrier started.
tx::Routine MapView::MoveRoutine(int target, bool isRight, float speed, bool paging) {
  if (!moveGo || !dontMove || !eps[static_cast<size_t>(target)]) {
    tx::Log::error("MapView: the carousel has no carrier, rest or target page");
    // Both flags are released on failure, otherwise the map would refuse every later move.
    if (paging) canmove = true;
    openingMove = false;
    co_return;
  }
  tx::Transform& carrier = moveGo->transform();
  // Read before the carrier is moved, since this is where the slide has to end.
  const tx::Vec3 centre = carrier.position();
  const tx::Vec3 from = eps[static_cast<size_t>(target)]->transform().position();
  carrier.setPosition(from);
  // The carrier already stands on the target page when it takes the pages, and they keep their
  // world positions, so nothing jumps. From here on each page's local x is counted from the target
  // page.
  for (auto& page : eps)
    if (page) page->transform().setParent(&carrier, true);
  float timer = 0;
  // The slide lasts 1 / speed seconds: a speed of 4 would take a quarter of a second, whatever the
  // frame rate.
  while (timer * speed < 1) {
    timer += tx::engine().clock().deltaTime;
    carrier.setPosition(tx::Vec3::lerp(from, centre, timer * speed));
    LimitPos(isRight, paging);
    co_await tx::nextFrame();
  }
  // The pages leave the carrier before it is reset, so the reset cannot drag them along.
  for (auto& page : eps)
    if (page) page->transform().setParent(&dontMove->transform(), true);
  carrier.setLocalPosition({0, 0, 0});
  PlaceCurrentMarker();
  if (paging)
    canmove = true;
  else
    openingMove = false;
}

// Makes the row endless by moving a page that lies past one edge to the other end. In the
// five-page example, a step to the right puts the last page at 3000 + 1000 = 4000, past 3500, so
// it goes one width left of page 0.
void MapView::LimitPos(bool isRight, bool UpdateData) {
  const int n = static_cast<int>(eps.size());
  for (int i = 0; i < n; ++i) {
    const auto& page = eps[static_cast<size_t>(i)];
    if (!page) continue;
    tx::Transform& t = page->transform();
    const float x = t.localPosition().x;
    if (isRight && x > maxx) {
      const auto& next = eps[static_cast<size_t>(wrap(i + 1, n))];
      // The new place is measured from the neighbour in ring order, so neighbouring pages must lie
      // one width apart.
      t.setLocalPosition({(next ? next->transform().localPosition().x : x) - width, 0, 0});
      // While paging, one page crosses the edge per slide, so each crossing moves the index by
      // one. The opening slide may carry several across and leaves the index alone.
      if (UpdateData) {
        currentIndex = wrap(currentIndex - 1, n);
        UpdateCurrentMap();
      }
    } else if (!isRight && x < minx) {
      const auto& prev = eps[static_cast<size_t>(wrap(i - 1, n))];
      t.setLocalPosition({(prev ? prev->transform().localPosition().x : x) + width, 0, 0});
      if (UpdateData) {
        currentIndex = wrap(currentIndex + 1, n);
        UpdateCurrentMap();
      }
    }
  }
}

// Makes the map of the page just reached the one Play will race. Pages and episode entries share
// their index; a page without an episode or maps leaves the choice as it was.
void MapView::UpdateCurrentMap() {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(ess.size()) || !MapManager::Instance) return;
  const auto& es = ess[static_cast<size_t>(currentIndex)];
  Episode* ep = es ? es->ep : nullptr;
  if (!ep || ep->maps.empty()) return;
  // A locked episode can only be entered through its exam.
  if (ep->EpisodeLocked()) {
    MapManager::Instance->currentMap = ep->ExamMap();
  } else if (ep->currentMapIndexIn >= 0 && ep->currentMapIndexIn < static_cast<int>(ep->maps.size())) {
    // An index outside the episode's maps also leaves the earlier choice standing.
    MapManager::Instance->currentMap = ep->maps[static_cast<size_t>(ep->currentMapIndexIn)];
  }
}

// Decides whether a released drag turns the page. The argument is the pointer's last step, not the
// whole drag, so a long drag that stops before the release does not page.
void MapView::Restoration(tx::Vec2 dir) {
  if (!dontMove || eps.empty()) return;
  const tx::Vec3 rest = dontMove->transform().position();
  const tx::RectTransform* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& page : eps) {
    if (!page) continue;
    const float d = tx::Vec3::distance(page->transform().position(), rest);
    if (d < best) {
      best = d;
      nearest = page.get();
    }
  }
  // A sideways step under 2 is too small for a flick, and a slide already under way is left to
  // finish.
  if (!nearest || std::fabs(dir.x) < 2 || !canmove) return;
  // Only a carousel at rest on a page pages again.
  if (std::fabs(nearest->transform().position().x - rest.x) >= width / 2) return;
  // A last step of +5 moves the row right to the previous page, and -5 moves it left to the next.
  Move(dir.x > 0);
}

void MapView::ShowAdGetNos() {
  PlayUiSound("click");
  setActive(imgShowAdGetNos, true);
  if (auto* sender = SendMsgAndroidUtil::Instance()) sender->ClickOpenUIBtn("GetNos", true);
}

void MapView::OnBtnBackClick() {
  PlayUiSound("click");
  HidePanel();
  if (CarsView::Instance)
    CarsView::Instance->ShowPanel();
  else
    tx::Log::error("MapView: no garage to go back to");
}

// An ordinary map goes straight to the nitro offer, while an exam must be paid for first. The race
// itself starts from the offer's buttons.
void MapView::OnBtnPlayClick() {
  MapManager* maps = MapManager::Instance;
  Map* map = maps ? maps->currentMap : nullptr;
  if (!map) {
    tx::Log::error("MapView: no current map to race");
    return;
  }
  if (!map->isexam) {
    ShowAdGetNos();
    return;
  }
  // The episode number comes from the map's data, so it is tested before it is used as an index.
  if (map->episodeid < 0 || map->episodeid >= static_cast<int>(maps->Episodes.size())) {
    tx::Log::error("MapView: the exam's episode " + std::to_string(map->episodeid) + " does not exist");
    return;
  }
  const Episode& ep = *maps->Episodes[static_cast<size_t>(map->episodeid)];
  PlayerManager* pm = PlayerManager::Instance;
  if (!pm) return;
  // The fee is taken in the currency the exam's page shows.
  const bool coins = ep.exam_price_type;
  // The fee is taken here, before the offer, and neither answer to the offer charges again. A
  // failed payment leads to the shop dialog instead.
  if (coins ? pm->GetCoins(ep.exam_price) : pm->GetTickets(ep.exam_price)) {
    UpdateTopText();
    ShowAdGetNos();
    return;
  }
  PlayUiSound("wrong");
  if (!MessageWindow::Instance) {
    tx::Log::error(std::string("MapView: ") + (coins ? kNoCoins : kNoDiamonds));
    return;
  }
  // Copied into the callback, which runs after this method has returned.
  const int page = coins ? kShopCoinsPage : kShopDiamondsPage;
  MessageWindow::Instance->ShowMessageTangKuang(coins ? kNoCoins : kNoDiamonds, [page] {
    if (ShopView::Instance)
      ShopView::Instance->ShowShopPanel(page);
    else
      tx::Log::error("MapView: no shop to open");
  });
}

void MapView::OnBtnGetFreeNosClick() {
  tx::Ref<MapView> self(this);
  // The follow-up and the kind are both set before the reward is requested, so the answer finds
  // them in place. GameInterfaceImp runs the follow-up once the nitro is granted, and it starts
  // the race.
  GameInterfaceImp::action = [self] {
    if (self) self->LoadGameByVideo();
  };
  GameMgr::gt = AdGetType::FreeNos;
  GameManager::GetFreeCoint();
}

void MapView::OnBtnGetFreeCoinsClick() {
  // No follow-up is set here: free coins only change the balance and the player stays on the map.
  GameMgr::gt = AdGetType::FreeCoins;
  GameManager::GetFreeCoint();
}

void MapView::OnOpenShowPanel(int i) {
  PlayUiSound("click");
  if (ShopView::Instance)
    ShopView::Instance->ShowShopPanel(i);
  else
    tx::Log::error("MapView: no shop to open");
}

void MapView::OnBtnLastClick() {
  if (canmove) Move(true);
}

void MapView::OnBtnNextClick() {
  if (canmove) Move(false);
}

void MapView::OnBtnRankClick() {
  if (MapManager::Instance) GameManager::ShowLeaderboardsRequested(MapManager::Instance->PassMaxLevel(), 1);
}

void MapView::OnBtnLevelClick() {
  PlayerManager* pm = PlayerManager::Instance;
  if (!MapManager::Instance || !pm || !CarManager::Instance) return;
  GameManager::ShowAchievementsRequested(MapManager::Instance->PassMaxLevel(), pm->UsedNos(), pm->Getcoins(),
                                         pm->UsedDia(),
                                         CarManager::Instance->GetCarNumByCarlevel(CarLevel::SS));
}

void MapView::onFrame() {
  if (activeInHierarchy(UIGameObject)) HandleKeys();
}

// The tests run from the outermost layer inwards: loading screen, message dialog, nitro offer,
// then the map itself. The first layer found open decides what the keys do.
void MapView::HandleKeys() {
  const tx::Input& in = tx::Input::get();
  // The key that opened the map was meant for the screen that opened it.
  if (tx::engine().clock().frameCount == shownFrame) return;
  // The race is loading, or a dialog of the message window has the player's attention.
  if (activeInHierarchy(Load)) return;
  if (MessageWindow::Instance && activeInHierarchy(MessageWindow::Instance->tanchang)) return;
  const bool back = in.keyDown(tx::keys::Back) || in.keyDown(tx::keys::Pause);
  const bool enter = in.keyDown(kEnterKey);
  // While the offer is open the arrows do nothing, Enter takes it and Back declines it; with both
  // pressed, Enter wins.
  if (activeInHierarchy(imgShowAdGetNos)) {
    if (enter)
      OnBtnGetFreeNosClick();
    else if (back)
      LoadGame();  // the offer's close button
    return;
  }
  // If both arrows go down in the same frame, the left one starts the slide and clears canmove, so
  // the right one is ignored.
  if (in.keyDown(tx::keys::Left)) OnBtnLastClick();
  if (in.keyDown(tx::keys::Right)) OnBtnNextClick();
  if (enter)
    OnBtnPlayClick();
  else if (back)
    OnBtnBackClick();
}

// ---- EpisodeSelect ------------------------------------------------------------------------------

void EpisodeSelect::Init() {
  // All exam lines are hidden first and shown again at the end only where the episode has a text,
  // so a shorter list leaves no old line visible.
  for (auto& line : txtdess)
    if (line) line->object().setActive(false);
  MapManager* mm = MapManager::Instance;
  if (!mm || index < 0 || index >= static_cast<int>(mm->Episodes.size())) {
    tx::Log::error("EpisodeSelect: no episode " + std::to_string(index) + " for page '" + object().name +
                   "'");
    // A null episode makes MapClick and UpdateCurrentMap pass over this page.
    ep = nullptr;
    return;
  }
  // A plain pointer into MapManager's list, which keeps ownership; the page must not use it after
  // that list is gone.
  ep = mm->Episodes[static_cast<size_t>(index)].get();
  setActive(Locked, ep->EpisodeLocked());
  setActive(UnLocked, !ep->EpisodeLocked());
  showDataText(episodeName, ep->episode_name);
  PlaceSelection(ep->currentMapIndexIn);

  // The pictures are held by the map above this page. Without one, the empty static list stands in
  // and every lookup gives a null sprite.
  MapView* view = object().getComponentInParent<MapView>();
  static const std::vector<std::shared_ptr<tx::Sprite>> kNone;
  const auto& currencies = view ? view->coinAndDiamond : kNone;
  const auto& pictures = view ? view->mapSprites : kNone;
  // Index 0 is the coin picture and 1 the diamond, matching the flag OnBtnPlayClick uses to choose
  // the currency of the fee.
  if (imgexamprice) imgexamprice->setSprite(spriteAt(currencies, ep->exam_price_type ? 0 : 1));
  setText(txtexamprice, std::to_string(ep->exam_price));
  if (examscene) examscene->setSprite(spriteAt(pictures, ep->exam_sceneid));
  setText(examscenename, ep->exam_scene_name);
  showDataText(examlevelname, ep->exam_level_name);

  tx::Ref<EpisodeSelect> self(this);
  auto click = [self](int i) {
    if (self) self->MapClick(i);
  };
  // Card i shows map i. Cards beyond the episode's maps are hidden, and maps beyond the last card
  // get none.
  for (size_t i = 0; i < maps.size(); ++i) {
    if (!maps[i]) continue;
    if (i >= ep->maps.size()) {
      maps[i]->object().setActive(false);  // a page laid out for a longer episode
      continue;
    }
    const Map& m = *ep->maps[i];
    maps[i]->object().setActive(true);
    // Progress never unlocks an exam, so on an open episode its card would stay shut for good: it opens
    // for its fee once the map before it has been won (passing it opens the whole episode).
    const bool examOpen = m.isexam && !ep->EpisodeLocked() && i > 0 && ep->maps[i - 1]->StarNum() > 0;
    maps[i]->Init(static_cast<int>(i), m.Locked() && !examOpen, m.played, m.level_name, spriteAt(pictures, m.sceneId),
                  m.scene_name, m.StarNum(), Help::FormatSeconds(m.BestTime()), click);
  }
  for (size_t i = 0; i < ep->exam_des.size() && i < txtdess.size(); ++i) {
    if (!txtdess[i]) continue;
    showDataText(txtdess[i], ep->exam_des[i]);
    txtdess[i]->object().setActive(true);
  }
}

void EpisodeSelect::PlaceSelection(int mapindex) {
  if (!currentSelect || mapindex < 0 || mapindex >= static_cast<int>(maps.size())) return;
  if (const auto& card = maps[static_cast<size_t>(mapindex)])
    currentSelect->transform().setPosition(card->transform().position());
}

// Chooses the tapped map and moves the selection mark onto its card; the race waits for Play. The
// index is tested against the episode's maps, not against the cards.
void EpisodeSelect::MapClick(int mapindex) {
  MapManager* mm = MapManager::Instance;
  if (!mm || !ep || mapindex < 0 || mapindex >= static_cast<int>(ep->maps.size())) return;
  mm->currentMap = ep->maps[static_cast<size_t>(mapindex)];
  mm->CurrentMapInEveryEpisodes();
  PlaceSelection(mapindex);
}

// ---- MapSelelct ---------------------------------------------------------------------------------

void MapSelelct::Init(int index_, bool locked, bool played, int levelname, std::shared_ptr<tx::Sprite> map,
                      const std::string& modename, int starNum, const std::string& bestTime,
                      std::function<void(int)> action) {
  if (!boxCollider) boxCollider = getComponent<tx::BoxCollider>();
  // The collider follows the card's size because taps find the card by a ray and not through the
  // UI.
  if (auto* rt = getComponent<tx::RectTransform>(); rt && boxCollider) {
    const tx::Rect r = rt->rect();
    boxCollider->setSize({r.width, -r.height, 1});
  }
  // All stars go dark first, so filling the card again leaves none bright from an earlier result.
  for (auto& s : stars)
    if (s) s->setSprite(darkStar);
  Click = std::move(action);
  index = index_;
  if (mapSprite) mapSprite->setSprite(std::move(map));
  setText(modeName, modename);
  showDataText(mapName, levelname);
  if (txtBestTime) txtBestTime->object().setActive(played);

  setActive(Locked, locked);
  setActive(UnLocked, !locked);
  // Switching the collider off is what makes a locked card deaf to taps: the ray finds nothing to
  // click.
  if (boxCollider) boxCollider->setEnabled(!locked);
  if (locked) return;
  for (size_t i = 0; i < stars.size(); ++i) {
    if (!stars[i]) continue;
    stars[i]->object().setActive(played);
    // With starNum 2, stars 0 and 1 turn bright and the rest stay dark.
    if (played && static_cast<int>(i) < starNum) stars[i]->setSprite(brightStar);
  }
  if (played) setText(txtBestTime, bestTime);
}

void MapSelelct::OnClick() {
  if (Click) Click(index);
}

// ---- TouchMap -----------------------------------------------------------------------------------

void TouchMap::onFrame() {
  if (!isDown) return;
  // Measures how long the pointer has been down; the release compares it with kTapTime.
  timer += tx::engine().clock().deltaTime;
  // A pointer that rested for a frame has no last step any more.
  if (!movedThisFrame) lastPos = currentPos;
  movedThisFrame = false;
}

// A release that comes while disabled would be missed, and isDown left set would then refuse every
// new press.
void TouchMap::onDisable() {
  isDown = false;
  timer = 0;
}

void TouchMap::onPointerDown(tx::PointerEventData& e) {
  if (isDown) return;  // one finger at a time
  isDown = true;
  pointerId = e.pointerId;
  // All three positions start at the press, so a release without any drag gives a last step of
  // zero or close to it.
  downPos = lastPos = currentPos = e.position;
  movedThisFrame = false;
  timer = 0;
}

// Drags are reported from the first movement, so a short flick reaches onDrag as well.
void TouchMap::onInitializePotentialDrag(tx::PointerEventData& e) { e.useDragThreshold = false; }

void TouchMap::onDrag(tx::PointerEventData& e) {
  if (!isDown || e.pointerId != pointerId) return;
  // Where this drag step began: the release compares itself with it, so a flick is told by the pointer's
  // last step however the release and the last move share a frame.
  lastPos = e.position - e.delta;
  currentPos = e.position;
  movedThisFrame = true;
}

void TouchMap::onPointerUp(tx::PointerEventData& e) {
  if (!isDown || e.pointerId != pointerId) return;
  isDown = false;
  const tx::Vec2 up = e.position;
  const tx::Vec2 moved = up - downPos;
  // A tap must be both short and near its starting point, the distance being compared squared to
  // avoid a root. A tap that hits no card does nothing and does not count as a flick.
  if (timer < kTapTime && moved.dot(moved) < kTapMoveSquared) {
    if (IClick* target = ClickableAt(up)) {
      PlayUiSound("click");
      target->OnClick();
    }
  } else if (MapView::Instance) {
    // A press held too long or moved too far ends here, and Restoration ignores it if its last
    // step was small.
    MapView::Instance->Restoration(up - lastPos);
  }
  timer = 0;
}

// Places MainCamera so that its view matches the canvas on screen; otherwise a ray through a pixel
// would miss the card drawn there. Without a camera or canvas nothing is moved.
void TouchMap::FrameCanvas() {
  auto* rt = getComponent<tx::RectTransform>();
  tx::Canvas* canvas = rt ? rt->rootCanvas() : nullptr;
  if (!MainCamera || !canvas) return;
  tx::Camera& cam = *MainCamera;
  const tx::Vec2 screen = tx::Screen::get().size();
  const float aspect = screen.x * cam.viewport.width / (screen.y * cam.viewport.height);
  const float halfTan = std::tan(cam.verticalFieldOfView(aspect) * tx::kDeg2Rad * 0.5f);
  const tx::Rect r = canvas->rect();
  const tx::Vec3 c = canvas->transform().position();
  const tx::Vec2 mid = r.center();
  // Looking straight at the map's plane from where the canvas height fills the view.
  cam.transform().setRotation(tx::Quat{});
  // Half the canvas height divided by the tangent of half the view angle is the distance at which
  // the height fills the view: 1080 units at 60 degrees give 540 / 0.577, about 935.
  cam.transform().setPosition({c.x + mid.x, c.y + mid.y, transform().position().z - r.height / 2 / halfTan});
}

// Finds what lies under a screen point, or null when the ray hits nothing or the object hit has no
// IClick. The camera is placed anew for each tap, so a changed screen size is taken into account.
IClick* TouchMap::ClickableAt(tx::Vec2 screen) {
  FrameCanvas();
  tx::Scene* scene = object().scene();
  if (!MainCamera || !scene) return nullptr;
  tx::Vec3 origin, direction;
  rayThrough(*MainCamera, screen, origin, direction);
  auto hit = scene->extension<tx::PhysicsWorld>().raycast(origin, direction);
  if (!hit || !hit->collider) return nullptr;
  return hit->collider->object().getComponent<IClick>();
}
