/*
 * Runs the garage screen, where the player browses, buys and paints cars and leaves for the map or
 * the menu. onCreate wires the buttons; ShowPanel records the layout's rest positions, slides it
 * in and calls ShowCar, which replaces the model and goes on through UpdateCarColor and UpdateInfo
 * to SetLock. The arrows re-enter at ShowCar. CarManager holds the current car and PlayerManager
 * the balances, so the texts here are copies to be refreshed after a change. dragCamera reports
 * the start and end of its fly-around, and the overlays are hidden and restored in response.
 */
#include "game/screens/CarsView.h"

#include <charconv>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/KeyMap.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/screens/MapView.h"
#include "game/screens/MenuView.h"
#include "game/screens/SetView.h"
#include "game/screens/ShopView.h"
#include "game/screens/SidePanels.h"
#include "game/screens/Sign.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameManager.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UIAnimation.h"
#include "game/ui/UiSound.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/ShowroomCameras.h"
#include "game/vehicles/Zelk_AICarController.h"

namespace {

constexpr float kSlideIn = 0.4f;
constexpr float kInfoSlide = 0.3f;
constexpr float kBlinkStep = 0.1f;

SendMsgAndroidUtil& bridge() { return *SendMsgAndroidUtil::Instance(); }

// May return null after the warning. Callers then write the end state themselves, or leave the
// start state unset, so nothing stays stuck at the beginning of an animation that will not run.
UIAnimation* tweens() {
  if (!UIAnimation::Instance)
    tx::Log::warning("CarsView: the scene has no UIAnimation; the garage does not move");
  return UIAnimation::Instance.get();
}

tx::Ref<tx::RectTransform> rectOf(const tx::Ref<tx::SceneObject>& obj) {
  return obj ? obj->getComponent<tx::RectTransform>() : nullptr;
}

// A missing object gives the zero vector, so capturing the rest positions works with unassigned
// fields.
tx::Vec3 localPos(const tx::Ref<tx::SceneObject>& obj) {
  return obj ? obj->transform().localPosition() : tx::Vec3{};
}

tx::SceneObject* objectOf(const tx::Ref<tx::Button>& b) { return b ? &b->object() : nullptr; }
tx::SceneObject* objectOf(const tx::Ref<tx::Text>& t) { return t ? &t->object() : nullptr; }
tx::SceneObject* objectOf(const tx::Ref<tx::Image>& i) { return i ? &i->object() : nullptr; }

tx::SceneObject* parentOf(tx::SceneObject* obj) {
  return obj && obj->transform().parent() ? &obj->transform().parent()->object() : nullptr;
}

// The counter's text as a whole number, 0 when it is not one.
int counterValue(const tx::Ref<tx::Text>& txt) {
  if (!txt) return 0;
  const std::string s = txt->plainText();
  int v = 0;
  // The whole text has to be consumed: "1200" gives 1200, while "12a" stops at the letter and
  // gives 0, as does a number too large for int.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

void writeCounter(const tx::Ref<tx::Text>& txt, int value) {
  if (txt) txt->setText(std::to_string(value));
}

// Counts from the number now on screen, read back from the text, not from a remembered balance. A
// counter showing 100 with a new balance of 350 therefore runs from 100 to 350.
void countUp(const tx::Ref<tx::Text>& txt, int value, float waitTime) {
  if (!txt) return;
  if (UIAnimation* t = tweens())
    t->TransFontNum(txt, static_cast<float>(counterValue(txt)), static_cast<float>(value), 1.0f, waitTime);
  else
    writeCounter(txt, value);
}

Car* currentCar() { return CarManager::Instance ? CarManager::Instance->currentCar : nullptr; }

// Clicks a button the way a tap would: only while it is on screen and clickable.
bool press(const tx::Ref<tx::Button>& btn) {
  if (!btn || !btn->object().activeInHierarchy() || !btn->interactable()) return false;
  btn->onClick.invoke();
  return true;
}

}  // namespace

// --- helpers shared with the upgrades and paint ----------------------------------------------------

void CarsView::Toast(const std::string& text) {
  tx::Log::info("notice: " + text);
  if (MessageWindow::Instance)
    MessageWindow::Instance->ShowMessageTusi(text);
  else
    tx::Log::warning("CarsView: no message window for the notice");
}

void CarsView::Play(const char* clip) { PlayUiSound(clip); }

void CarsView::SetActive(const tx::Ref<tx::SceneObject>& obj, bool on) {
  if (obj) obj->setActive(on);
}

void CarsView::SetActive(const tx::Ref<tx::Button>& btn, bool on) {
  if (btn) btn->object().setActive(on);
}

// Looks at the object's own flag, not at its parents, so a sub-panel still counts as open while
// the garage around it is hidden.
bool CarsView::Active(const tx::Ref<tx::SceneObject>& obj) { return obj && obj->activeSelf(); }

void CarsView::OpenShop(int page) {
  tx::Log::info("garage: opening the shop on page " + std::to_string(page));
  if (ShopView::Instance)
    ShopView::Instance->ShowShopPanel(page);
  else
    tx::Log::warning("CarsView: there is no shop to open");
}

void CarsView::AskToBuy(const std::string& format, bool coins) {
  const std::string text = tx::text::composite(format, {coins ? "金币" : "钻石"});
  tx::Log::info("dialog: " + text);
  if (!MessageWindow::Instance) {
    tx::Log::warning("CarsView: no message window for the dialog");
    return;
  }
  // The same page numbers that btnGetCoins (2) and btnGetDiamond (0) pass to OnOpenShowPanel; they
  // have to change together.
  const int page = coins ? 2 : 0;
  // The page is captured by value because the callback may run after this call has returned.
  MessageWindow::Instance->ShowMessageTangKuang(text, [page] { OpenShop(page); });
}

// Puts the object at `from` before the tween starts, so it is not drawn at its old place first.
// Without a tween it lands on `to` at once, and an object without a RectTransform is left alone.
void CarsView::Slide(const tx::Ref<tx::SceneObject>& obj, tx::Vec3 from, tx::Vec3 to, float seconds) {
  tx::Ref<tx::RectTransform> rt = rectOf(obj);
  if (!rt) return;
  rt->transform().setLocalPosition(from);
  if (UIAnimation* t = tweens())
    t->TransfromPosition(rt, from, to, seconds, 0.0f);
  else
    rt->transform().setLocalPosition(to);
}

void CarsView::SetCanWander(bool v) {
  if (dragCamera) dragCamera->SetCanWander(v);
}

void CarsView::ResetIdleTime() {
  if (dragCamera) dragCamera->time = 0;
}

// --- lifecycle ------------------------------------------------------------------------------------

void CarsView::onCreate() {
  PanelBase<CarsView>::onCreate();
  // The handlers below capture this Ref and test it before each call, so a click or camera event
  // arriving after the screen is gone does nothing.
  tx::Ref<CarsView> self(this);
  auto bind = [&](const tx::Ref<tx::Button>& button, void (CarsView::*handler)()) {
    RegisterBtn(button, RegisterNull([self, handler] {
                  if (self) (self.get()->*handler)();
                }));
  };
  auto bindInt = [&](const tx::Ref<tx::Button>& button, void (CarsView::*handler)(int), int value) {
    RegisterBtn(button, RegisterNum([self, handler](int v) {
                  if (self) (self.get()->*handler)(v);
                }),
                value);
  };
  auto bindBool = [&](const tx::Ref<tx::Button>& button, void (CarsView::*handler)(bool), bool value) {
    RegisterBtn(button, RegisterBool([self, handler](bool v) {
                  if (self) (self.get()->*handler)(v);
                }),
                value);
  };
  bindInt(btnUpSpeed, &CarsView::OnUpClick, 0);
  bindInt(btnUpBrake, &CarsView::OnUpClick, 1);
  bindInt(btnUpFuel, &CarsView::OnUpClick, 2);
  bindInt(btnUpAcc, &CarsView::OnUpClick, 3);
  bind(btnBonus, &CarsView::OnBtnBonusClick);
  bind(btnBack, &CarsView::OnBtnBackClick);
  bind(btnNext, &CarsView::OnBtnNextClick);
  bindBool(btnNextCar, &CarsView::OnBtnNextCarClick, true);
  bindBool(btnPreCar, &CarsView::OnBtnNextCarClick, false);
  bind(btnBuyCar, &CarsView::OnBtnBuyCar);
  bind(btnGetFree, &CarsView::OnBtnGetFreeClick);
  bindInt(btnGetDiamond, &CarsView::OnOpenShowPanel, 0);
  bindInt(btnGetCoins, &CarsView::OnOpenShowPanel, 2);
  bindInt(btnGetNos, &CarsView::OnOpenShowPanel, 3);
  bind(btnColor, &CarsView::OnBtnColorClick);
  bind(btnUp, &CarsView::OnBtnShowUpClick);
  bind(btnApplyColor, &CarsView::OnBtnApplyColorClick);
  bind(btnLevel, &CarsView::OnBtnLevelClick);
  bind(btnSet, &CarsView::OnBtnSetClick);
  bind(btnShowSign, &CarsView::OnBtnShowSignClick);
  for (size_t i = 0; i < btnColors.size(); ++i)
    RegisterBtn(btnColors[i], RegisterButtonInt([self](tx::Button* b, int index) {
                  if (self) self->ColorChange(b, index);
                }),
                static_cast<int>(i));

  // The two events come as a pair: the first hides the garage's overlays, the second brings them
  // back.
  if (dragCamera) {
    dragCamera->WanderStarted.addListener([self] {
      if (self) self->EnterCameraWander();
    });
    dragCamera->WanderEnded.addListener([self] {
      if (self) self->ExitCameraWander();
    });
  } else {
    tx::Log::warning("CarsView: no drag camera; the showroom neither turns nor wanders");
  }
}

void CarsView::onStart() {
  // Unassigned containers are taken from the layout: the parent of the Next button and the parent
  // of the car's name.
  if (!Bottom) Bottom = parentOf(objectOf(btnNext));
  if (!CarnameAndrate) CarnameAndrate = parentOf(objectOf(txtCarName));
  CaptureRestPositions();
}

// Has to run before the first Slide, which moves these same objects. The flag keeps the first
// reading: capturing again in the middle of a slide would make a passing position the new rest
// place, and the layout would drift with each visit.
void CarsView::CaptureRestPositions() {
  if (restCaptured) return;
  restCaptured = true;
  imgUpPos = localPos(imgUp);
  btnBuyCarPos = localPos(objectOf(btnBuyCar));
  imgCarInfoPos = localPos(imgCarInfo);
  // With no marker object for the upgrade layout, the info panel's second position is simply its
  // rest position.
  imgCarInfoToUpPos = imgCarInfoToPos ? localPos(imgCarInfoToPos) : imgCarInfoPos;
  imgLevelPos = localPos(objectOf(imgLevel));
  txtCarNamePos = localPos(objectOf(txtCarName));
  btnNextPos = localPos(objectOf(btnNext));
  BottomPos = localPos(Bottom);
  CarnameAndratePos = localPos(CarnameAndrate);
}

void CarsView::onFrame() { ReadKeys(); }

// --- showing ----------------------------------------------------------------------------------------

void CarsView::ShowPanel() {
  // Repeated from onStart because the panel may be shown before onStart has run. Whichever comes
  // second changes nothing that is already set.
  if (!Bottom) Bottom = parentOf(objectOf(btnNext));
  if (!CarnameAndrate) CarnameAndrate = parentOf(objectOf(txtCarName));
  CaptureRestPositions();
  if (ccr) ccr->setEnabled(true);
  Show();
  // ReadKeys ignores this frame, so the key press that opened the garage is not read a second time
  // as a command inside it.
  shownFrame = tx::clock().frameCount;
  UpdateCoins();
  UpdateTickets();
  UpdateNos();

  // imgUp is not reset here: UpdateInfo, reached through ShowCar below, closes it by way of
  // CloseUpgradePanel.
  SetActive(imgColor, false);
  SetActive(imgColorGL, false);
  SetActive(imgSetGL, false);
  SetActive(imgUpGL, false);
  SetActive(Bottom, true);

  // Each part starts outside its rest place and moves back to it: with a rest x of 100, the info
  // panel starts at -754 and ends at 100. Starting from the captured position, not the current
  // one, lets the panel be shown again during a slide.
  Slide(Bottom, BottomPos - tx::Vec3{0, 200, 0}, BottomPos, kSlideIn);
  Slide(imgCarInfo, imgCarInfoPos - tx::Vec3{854, 0, 0}, imgCarInfoPos, kSlideIn);
  Slide(CarnameAndrate, CarnameAndratePos + tx::Vec3{854, 0, 0}, CarnameAndratePos, kSlideIn);

  UIAnimation* t = tweens();
  const tx::Color clearWhite{1, 1, 1, 0};
  for (const tx::Ref<tx::Button>* arrow : {&btnPreCar, &btnNextCar}) {
    if (!*arrow) continue;
    tx::Ref<tx::Image> img = (*arrow)->object().getComponent<tx::Image>();
    if (!img) continue;
    // Made transparent first so the arrow stays unseen until its fade begins; without tweens it
    // turns white straight away.
    img->setColor(clearWhite);
    if (t)
      t->TransfromColor(img, clearWhite, tx::Color::white(), 0.5f, 0.8f);
    else
      img->setColor(tx::Color::white());
  }
  if (btnShowSign) {
    tx::Ref<tx::RectTransform> rt = btnShowSign->object().getComponent<tx::RectTransform>();
    // The zero width is set only when a tween will widen it again; otherwise the button would stay
    // invisible.
    if (rt && t) {
      rt->transform().setLocalScale({0, 1, 1});
      t->TransfromScale(rt, {0, 1, 1}, {1, 1, 1}, 0.3f, 0.6f);
    }
  }

  if (Car* car = currentCar())
    ShowCar(car->ID(), car);
  else
    tx::Log::error("CarsView.ShowPanel: there is no current car");

  if (SoundManager* sound = SoundManager::Instance.get()) {
    tx::AudioSource* music = sound->musicSource();
    // Clips are named by their path in the store ("Sound/BGM0").
    const bool playing = music && music->clip &&
                         (music->clip->name == MusicName::BGMName0 ||
                          music->clip->name == sound->ResDir + MusicName::BGMName0);
    // Leaves the music alone when the garage track is already the source's clip, so coming back
    // from another screen does not start it over.
    if (!playing) sound->PlayBGM(MusicName::BGMName0);
  }
  GameMgr::bp = BackPanel::Normal;

  // The daily sign-in opens by itself from the second visit on.
  tx::PrefStore& prefs = tx::PrefStore::get();
  Sign* sign = MenuView::Instance ? MenuView::Instance->sign.get() : nullptr;
  if (sign && sign->canSign && prefs.getInt(str, 1) != 1) {
    tx::Log::info("garage: the daily sign-in opens by itself");
    sign->ShowSign();
  }
  // Written after the test above. On the first visit the missing key reads as 1 and the sign-in
  // stays shut; the 2 stored here lets it open from the next visit.
  prefs.setInt(str, 2);
}

void CarsView::HidePanel() {
  // A fly-around left running would go on behind the next screen and keep the garage's overlays hidden.
  if (dragCamera) dragCamera->OutCameraWander();
  if (ccr) ccr->setEnabled(false);
  if (UIGameObject) UIGameObject->setActive(false);
  // The model is not kept for later: the next ShowPanel builds a new one through ShowCar.
  DestroyCar();
}

void CarsView::UpdateCoins() {
  if (PlayerManager::Instance) writeCounter(txtPlayerCoins, PlayerManager::Instance->Coins());
}
void CarsView::UpdateTickets() {
  if (PlayerManager::Instance) writeCounter(txtPlayerTickets, PlayerManager::Instance->Tickets());
}
void CarsView::UpdateNos() {
  if (PlayerManager::Instance) writeCounter(txtPlayerNos, PlayerManager::Instance->Nos());
}
// The balance has already changed when this is called; only the text catches up, after waitTime.
void CarsView::UpdateCoinsWithAni(float waitTime) {
  if (PlayerManager::Instance) countUp(txtPlayerCoins, PlayerManager::Instance->Coins(), waitTime);
}
void CarsView::UpdateTicWithAni(float waitTime) {
  if (PlayerManager::Instance) countUp(txtPlayerTickets, PlayerManager::Instance->Tickets(), waitTime);
}
void CarsView::UpdateNosWithAni(float waitTime) {
  if (PlayerManager::Instance) countUp(txtPlayerNos, PlayerManager::Instance->Nos(), waitTime);
}

// `id` picks the model and `carInfo` the texts, so both must describe the same car. An id outside
// the prefab list, or a prefab without a model, is logged and leaves the stand empty, but the
// colour and the texts are still updated.
void CarsView::ShowCar(int id, Car* carInfo) {
  DestroyCar();
  const CarPrefab* prefab = nullptr;
  if (GameContext::gameContext && id >= 0 && id < static_cast<int>(GameContext::gameContext->prefabs.size()))
    prefab = &GameContext::gameContext->prefabs[static_cast<size_t>(id)];
  if (!prefab || !prefab->model) {
    tx::Log::error("CarsView.ShowCar: there is no model for car " + std::to_string(id));
  } else {
    tx::SceneObject* model =
        tx::engine().instantiate(prefab->model->object(), CarPos ? &CarPos->transform() : nullptr);
    // The prefab may carry the driving controller; switched off, it does not drive the showroom
    // copy.
    if (auto* ai = model->getComponent<Zelk_AICarController>()) ai->setEnabled(false);
    // The instance hangs under CarPos, so the zero position and unit scale set it exactly on the
    // stand, whatever the prefab had stored.
    model->transform().setLocalScale({1, 1, 1});
    model->transform().setLocalPosition({0, 0, 0});
    currCarObj = model;
    playShare = model->getComponent<PlayShare>();
    if (playShare) playShare->SetCubeMap(cheku);
  }
  if (Car* car = currentCar()) CarManager::Instance->currentColor = car->color;
  // Has to follow the creation of the model: Paint works through playShare and does nothing while
  // that is null.
  UpdateCarColor();
  UpdateInfo(carInfo);
}

// Both references are cleared at once, so nothing repaints or searches the outgoing model before
// the next one is built.
void CarsView::DestroyCar() {
  if (currCarObj) tx::engine().destroy(currCarObj.get());
  currCarObj = nullptr;
  playShare = nullptr;
}

// Refreshes the car card for `car`, closes any open sub-panel and finishes with the lock state.
// ShowCar calls it after the colour has been set; a null car is logged and leaves the card as it
// was.
void CarsView::UpdateInfo(Car* car) {
  if (!car) {
    tx::Log::error("CarsView.UpdateInfo: no car");
    return;
  }
  const float screenWidth = tx::Screen::get().size().x;
  if (txtCarName) txtCarName->setText(car->carname);
  if (txtCarCoin) txtCarCoin->setText(std::to_string(car->price));
  // The level badge enters from the left and the name from the right, each from one screen width
  // away: at width 1920 and a rest x of 100, the badge starts at -1820.
  Slide(objectOf(imgLevel), imgLevelPos - tx::Vec3{screenWidth, 0, 0}, imgLevelPos, kInfoSlide);
  Slide(objectOf(txtCarName), txtCarNamePos + tx::Vec3{screenWidth, 0, 0}, txtCarNamePos, kInfoSlide);

  UpdateBasicsCarInfo(car);

  const auto rate = static_cast<size_t>(car->carRate);
  // A rating with no picture in carLevel keeps the previous badge instead of reading past the end.
  if (imgLevel && rate < carLevel.size()) imgLevel->setSprite(carLevel[rate]);

  // Both sub-panels close as their own close would, so nothing they hid stays hidden.
  if (Active(imgUp)) CloseUpgradePanel();
  SetActive(imgUp, false);
  if (Active(imgColor)) ClosePaintPanel();
  SetActive(imgColor, false);
  SetActive(imgCarInfo, true);

  // coinsOrDia is true for a price in coins and false for one in diamonds; OnBtnBuyCar charges by
  // the same flag.
  for (auto& icon : ConisOrDia)
    if (icon) icon->setSprite(car->coinsOrDia ? coin : dia);
  SetLock(car->Locked());
}

// The Next button stays active for a locked car too, since OnBtnNextClick answers with a notice in
// that case. The buy button slides in only when the car is locked, and the camera may wander only
// when it is not.
void CarsView::SetLock(bool v) {
  SetActive(btnNext, true);
  if (v) Slide(objectOf(btnBuyCar), btnBuyCarPos - tx::Vec3{0, 200, 0}, btnBuyCarPos, kInfoSlide);
  SetActive(objLock, v);
  SetCanWander(!v);
}

// Changes the displayed model's materials only. The car's own colour is untouched, so
// UpdateCarColor can take a preview back.
void CarsView::Paint(const tx::Color& c) {
  if (!playShare) return;
  if (playShare->bodyMaterial) playShare->bodyMaterial->setColor("_DiffuseColor", c);
  if (playShare->spoilerMaterial) playShare->spoilerMaterial->setColor("_DiffuseColor", c);
}

// Returns both the model and CarManager's currentColor to the colour stored in the car.
void CarsView::UpdateCarColor() {
  Car* car = currentCar();
  if (!car) return;
  Paint(car->color);
  CarManager::Instance->currentColor = car->color;
}

// ExitCameraWander lists the same six objects. An object added here alone would stay hidden after
// the fly-around.
void CarsView::EnterCameraWander() {
  for (tx::SceneObject* o : {CarnameAndrate.get(), objectOf(btnShowSign), imgCarInfo.get(),
                             objectOf(btnPreCar), objectOf(btnNextCar), Bottom.get()})
    if (o) o->setActive(false);
}

void CarsView::ExitCameraWander() {
  for (tx::SceneObject* o : {CarnameAndrate.get(), objectOf(btnShowSign), imgCarInfo.get(),
                             objectOf(btnPreCar), objectOf(btnNextCar), Bottom.get()})
    if (o) o->setActive(true);
}

// --- browsing and buying ------------------------------------------------------------------------------

void CarsView::OnBtnNextCarClick(bool isNext) {
  // While moveOK is false the arrows do nothing, and CarManager's selection does not move either.
  if (!moveOK || !CarManager::Instance) return;
  Car* car = isNext ? CarManager::Instance->GetNextCar() : CarManager::Instance->GetPreCar();
  if (!car) return;
  // The id comes from the returned car and the texts from currentCar, so this relies on GetNextCar
  // and GetPreCar having already moved the selection.
  ShowCar(car->ID(), CarManager::Instance->currentCar);
  CarManager::Instance->currentColor = car->color;
  Play(MusicName::car);
}

void CarsView::OnBtnBuyCar() {
  bridge().ClickOpenUIBtn("Unlock", true);
  Car* car = currentCar();
  PlayerManager* pm = PlayerManager::Instance;
  if (!car || !pm) return;
  const bool coins = car->coinsOrDia;
  // This call decides the purchase: on false the car stays locked and the dialog offers the shop
  // page for the missing currency. Tickets are what the dialog calls diamonds.
  if (!(coins ? pm->GetCoins(car->price) : pm->GetTickets(car->price))) {
    AskToBuy("不足的{0}, 想要购买?", coins);
    Play(MusicName::wrong);
    return;
  }
  if (coins)
    UpdateCoins();
  else
    UpdateTickets();
  // The blink is optional: a model without a child named "Light" is bought without it.
  if (currCarObj)
    if (tx::SceneObject* light = currCarObj->find("Light")) startRoutine(LightBlink(light), "blink");
  // The car is unlocked before SetLock, which reads the state back from it, removes the lock
  // display and lets the camera wander again.
  car->SetLocked(false);
  SetLock(car->Locked());

  // The rating prompt belongs to the first purchase rated above C; a C car does not trigger it and
  // does not use it up.
  if (car->carRate > CarLevel::C && !pm->Frist_unlocked_level_c()) {
    if (Rate && UIGameObject) {
      tx::SceneObject* prompt = tx::engine().instantiate(*Rate, &UIGameObject->transform());
      prompt->transform().setLocalPosition({1, 1, 1});
      prompt->transform().setLocalScale({1, 1, 1});
    } else {
      tx::Log::warning("CarsView: no rating prompt template");
    }
    // Set even when no template was found, so later purchases do not try again.
    pm->SetFrist_unlocked_level_c(true);
  }
  Toast(tx::text::composite("{0} 解锁!", {car->carname}));
  Play(MusicName::unlock);
}

// Five steps of 0.1 s, so the blink lasts about half a second.
tx::Routine CarsView::LightBlink(tx::Ref<tx::SceneObject> light) {
  // Two blinks, ending dark.
  for (bool on : {false, true, false, true, false}) {
    co_await tx::seconds(kBlinkStep);
    // The player may move on to another car during a wait, which destroys this model and its
    // light; the routine then ends.
    if (!light) co_return;
    light->setActive(on);
  }
}

// --- the other buttons --------------------------------------------------------------------------------

void CarsView::OnBtnBackClick() {
  // Closes one layer per press, testing the bonus strip first, then paint, upgrades and the
  // fly-around. Only with none of them open does it leave for the main menu. The bridge call at
  // the end is made in each case.
  Bonus* bonus = Bonus::Instance.get();
  if (bonus && bonus->UiGameObject && bonus->UiGameObject->activeInHierarchy()) {
    // Undoes OnBtnBonusClick, which hid the stand with the car and stopped the wandering.
    SetActive(CarPos, true);
    bonus->Hide();
    SetCanWander(true);
  } else if (Active(imgColor)) {
    Play(MusicName::click);
    ClosePaintPanel();  // drops an unapplied preview
  } else if (Active(imgUp)) {
    Play(MusicName::click);
    CloseUpgradePanel();
  } else if (dragCamera && dragCamera->wander) {
    dragCamera->OutCameraWander();
  } else {
    DestroyCar();
    if (UIGameObject) UIGameObject->setActive(false);
    if (MenuView::Instance)
      MenuView::Instance->ShowPanel();
    else
      tx::Log::warning("CarsView: there is no main menu to go back to");
    Play(MusicName::click);
  }
  bridge().ClickReturnBtn();
}

void CarsView::OnBtnNextClick() {
  Car* car = currentCar();
  // Only a known, locked car stops the player here; with no current car the map still opens.
  if (car && car->Locked()) {
    Toast("请先解锁");
    Play(MusicName::wrong);
    return;
  }
  HidePanel();
  if (MapView::Instance)
    MapView::Instance->ShowPanel();
  else
    tx::Log::warning("CarsView: there is no level map to open");
  Play(MusicName::click);
  // A player whose PlayNum is still 0 goes to the map without this extra panel.
  if (PlayerManager::Instance && PlayerManager::Instance->PlayNum() > 0) {
    if (PopularizeView::Instance) PopularizeView::Instance->ShowPanel();
  }
}

void CarsView::OnBtnBonusClick() {
  Play(MusicName::click);
  // Hides the stand with the model while the strip is open; OnBtnBackClick shows it again.
  SetActive(CarPos, false);
  if (Bonus::Instance)
    Bonus::Instance->Show();
  else
    tx::Log::warning("CarsView: there is no lottery strip");
  SetCanWander(false);
  bridge().ClickOpenUIBtn("Bouns", true);
}

void CarsView::OnOpenShowPanel(int i) {
  Play(MusicName::click);
  OpenShop(i);
}

void CarsView::OnBtnGetFreeClick() {
  // Ends a running fly-around, then keeps a new one from starting while the player is busy
  // elsewhere.
  if (dragCamera) dragCamera->OutCameraWander();
  SetCanWander(false);
  // Set before the request, so code that reads gt during the call already finds FreeCoins.
  GameMgr::gt = AdGetType::FreeCoins;
  GameManager::GetFreeCoint();
}

void CarsView::OnBtnSetClick() {
  if (SetView::Instance)
    SetView::Instance->ShowSeting();
  else
    tx::Log::warning("CarsView: there is no settings panel");
  Play(MusicName::click);
  SetCanWander(false);
  bridge().ClickOpenSettingBtn(true);
}

void CarsView::OnBtnShowSignClick() {
  Sign* sign = MenuView::Instance ? MenuView::Instance->sign.get() : nullptr;
  if (sign)
    sign->ShowSign();
  else
    tx::Log::warning("CarsView: there is no sign-in panel");
  Play(MusicName::click);
  bridge().ClickSelectBtn("ShowSignClick");
}

void CarsView::OnBtnLevelClick() {
  Play(MusicName::click);
  if (dragCamera) dragCamera->OutCameraWander();
  SetCanWander(false);
  const PlayerManager* pm = PlayerManager::Instance;
  // A missing manager counts as 0 in these totals, so the request goes out in any case.
  GameManager::ShowAchievementsRequested(
      MapManager::Instance ? MapManager::Instance->PassMaxLevel() : 0, pm ? pm->UsedNos() : 0,
      pm ? pm->Getcoins() : 0, pm ? pm->UsedDia() : 0,
      CarManager::Instance ? CarManager::Instance->GetCarNumByCarlevel(CarLevel::SS) : 0);
  bridge().ClickSelectBtn("LevelBtn");
}

// --- desktop keys -------------------------------------------------------------------------------------

bool CarsView::OverlayOpen() const {
  // The window's object being active is not enough: one of its two inner panels must be switched
  // on as well.
  if (MessageWindow* w = MessageWindow::Instance.get())
    if (w->object().activeInHierarchy() &&
        ((w->tanchang && w->tanchang->activeSelf()) || (w->Props && w->Props->activeSelf())))
      return true;
  if (SetView::Instance && SetView::Instance->UIGameObject &&
      SetView::Instance->UIGameObject->activeInHierarchy())
    return true;
  if (Sign* sign = MenuView::Instance ? MenuView::Instance->sign.get() : nullptr)
    if (sign->panel && sign->panel->activeInHierarchy()) return true;
  // OnBtnBuyCar creates the rating prompt under UIGameObject, so finding a RatePanel there means
  // it is still open.
  return UIGameObject && UIGameObject->getComponentInChildren<RatePanel>() != nullptr;
}

// Turns keys into presses of the visible buttons, so hidden or disabled buttons ignore them and
// the click handlers stay the one place for the logic.
void CarsView::ReadKeys() {
  if (!UIGameObject || !UIGameObject->activeInHierarchy() || tx::clock().frameCount == shownFrame) return;
  const tx::Input& in = tx::Input::get();
  const bool back = in.keyDown(tx::keys::Back) || in.keyDown(tx::keys::Pause);
  const bool left = in.keyDown(tx::keys::Left), right = in.keyDown(tx::keys::Right), go = in.keyDown(kGoKey);
  // Keys are tested first, so the search through the overlays runs only on frames with a key
  // press. An open overlay keeps the key from reaching the garage.
  if (!(back || left || right || go) || OverlayOpen()) return;
  // Back wins over other keys of the same frame and is handled before the fly-around test, because
  // OnBtnBackClick deals with the open layers itself.
  if (back) {
    press(btnBack);
    return;
  }
  // Any other key is a touch: it ends the fly-around (and does nothing more) and restarts the idle time.
  if (dragCamera && dragCamera->wander) {
    dragCamera->OutCameraWander();
    return;
  }
  ResetIdleTime();
  const Bonus* bonus = Bonus::Instance.get();
  if (bonus && bonus->UiGameObject && bonus->UiGameObject->activeInHierarchy()) return;  // covers the garage
  if (left) press(btnPreCar);
  if (right) press(btnNextCar);
  if (go) press(btnNext);
}
