// The garage's upgrade and paint panels, and the performance bars and texts they keep up to date.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SaveStore.h"
#include "game/screens/CarsView.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/shell/SoundManager.h"
#include "game/vehicles/ShowroomCameras.h"

namespace {

// Times in seconds handed to Slide: the panel opens in 0.3 and the info panel returns in 0.2.
constexpr float kUpSlide = 0.3f;
constexpr float kHideUpSlide = 0.2f;

// A float as the garage shows it: at most 7 significant digits, no trailing zeros.
std::string shown(float v) {
  // NaN and infinity skip the rounding below and go to the general formatter as they are.
  if (!std::isfinite(v)) return tx::text::general(v);
  char buf[32];
  // Rounding in decimal and reading the result back drops float noise: 243.000015 prints as "243",
  // so the label shows no stray digits.
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return tx::text::general(std::strtof(buf, nullptr));
}

// A missing bar is skipped, and a NaN or infinite share is drawn as an empty bar.
void fill(const tx::Ref<tx::Image>& bar, float amount) {
  if (bar) bar->setFillAmount(std::isfinite(amount) ? amount : 0.0f);
}

void write(const tx::Ref<tx::Text>& txt, const std::string& s) {
  if (txt) txt->setText(s);
}

// Null until both a manager and a chosen car exist, so callers test the result before they use it.
Car* currentCar() { return CarManager::Instance ? CarManager::Instance->currentCar : nullptr; }
SendMsgAndroidUtil& bridge() { return *SendMsgAndroidUtil::Instance(); }

}  // namespace

// One upgradeable property: where its numbers come from and which widgets show them.
struct CarsView::Upgrade {
  // The getters and setters are pointers to Car members, so RunUpgrade and UpdateBasicsCarInfo can
  // treat all four properties with the same code.
  int (Car::*level)() const;
  void (Car::*setLevel)(int);
  int (Car::*price)() const;
  bool (Car::*inCoins)() const;
  float (Car::*current)() const;
  // Read only while the property is below the car's Level(); at the cap the texts show Max
  // instead.
  float (Car::*next)() const;
  float shownScale;           // top speed reads 1.5 times the table value
  const char* shortText;      // the "not enough" dialog
  const char* diamondText;    // success when paid in diamonds
  bool diamondsFromOldLevel;  // success paid in diamonds names the old and new levels
  // True for speed alone; a successful upgrade is then reported through the Android bridge.
  bool reportsSkill;
  // The widgets are pointers to CarsView members because the table is static and holds no
  // instance; this->* picks the live widget.
  tx::Ref<tx::Text> CarsView::*currentText;
  tx::Ref<tx::Text> CarsView::*nextText;
  tx::Ref<tx::Text> CarsView::*priceText;
  tx::Ref<tx::Image> CarsView::*priceIcon;
};

namespace {
constexpr const char* kCoinsSuccess = "成功从 {0} 升级到 {1}";
}  // namespace

// The rows stand in the order speed, brake, fuel, acceleration, and the index passed by the
// upgrade buttons must keep to it. The index is not checked here: OnUpClick rejects values outside
// 0 to 3 and UpdateBasicsCarInfo counts through exactly that range.
const CarsView::Upgrade& CarsView::UpgradeAt(int i) {
  static const Upgrade table[4] = {
      {&Car::SpeedLevel, &Car::SetSpeedLevel, &Car::NextSpeedPrice, &Car::NextSpeedCoinOrDiamond,
       &Car::CurrentMaxSpeed, &Car::NextMaxSpeed, 1.5f, "不足的{0}, 想要购买?", "成功从{0} 升级到 {1}", true,
       true, &CarsView::txtCurrentSpeed, &CarsView::txtNextSpeed, &CarsView::txtSpeedUpCoins,
       &CarsView::imgSpeedUpPrice},
      {&Car::BrakeLevel, &Car::SetBrakeLevel, &Car::NextBrakePrice, &Car::NextBrakeCoinsOrDiamond,
       &Car::CurrentBrake, &Car::NextBrake, 1.0f, "不足的{0}, 想要购买?", "成功从 {0} 升级到 {1}", true,
       false, &CarsView::txtCurrentBrake, &CarsView::txtNextBrake, &CarsView::txtBrakeUpCoins,
       &CarsView::imgBrakeUpPrice},
      {&Car::FuelLevel, &Car::SetFuelLevel, &Car::NextFuelPrice, &Car::NextFuelCoinsOrDiamond,
       &Car::CurrentFuel, &Car::NextFuel, 1.0f, "不足的 {0}, 想要购买?", kCoinsSuccess, false, false,
       &CarsView::txtCurrentFuel, &CarsView::txtNextFuel, &CarsView::txtFuelUpCoins,
       &CarsView::imgFuelUpPrice},
      {&Car::AccLevel, &Car::SetAccLevel, &Car::NextAccCoins, &Car::NextAccCoinsOrPrice, &Car::CurrentAcc,
       &Car::NextAcc, 1.0f, "不足的 {0}, 想要购买?", kCoinsSuccess, false, false, &CarsView::txtCurrentAcc,
       &CarsView::txtNextAcc, &CarsView::txtAccUpCoins, &CarsView::imgAccUpPrice},
  };
  return table[i];
}

// --- bars and texts -----------------------------------------------------------------------------------

void CarsView::UpdateBasicsCarInfo(Car* car) {
  if (!car) return;
  // Each value becomes a share of a fixed full bar: a table speed of 240 gives 240 / 300 = 0.8.
  // The bar uses the unscaled speed, unlike the text.
  const float speed = car->CurrentMaxSpeed() / 300.0f, brake = car->CurrentBrake() / 10000.0f,
              nitro = car->CurrentFuel() / 50.0f, acc = car->CurrentAcc() / 10000.0f;
  fill(imgSpeed, speed);
  fill(imgBrake, brake);
  fill(imgFuel, nitro);
  fill(imgAcc, acc);
  // The upgrade panel has its own set of bars, which get the same four shares as the info panel.
  fill(imgUpSpeed, speed);
  fill(imgUpBrake, brake);
  fill(imgUpNos, nitro);
  fill(imgUpAcc, acc);

  // The factor must stay equal to shownScale in the speed row, or the info and upgrade panels
  // would disagree: a table speed of 200 reads 300 in both.
  write(txtMaxSpeed, shown(car->CurrentMaxSpeed() * 1.5f));
  write(txtMaxFuel, shown(car->CurrentFuel()));
  write(txtBrake, shown(car->CurrentBrake()));
  write(txtAcc, shown(car->CurrentAcc()));

  for (int i = 0; i < 4; ++i) {
    const Upgrade& up = UpgradeAt(i);
    if (const tx::Ref<tx::Image>& icon = this->*up.priceIcon) {
      // The currency belongs to the next step and can differ between steps, so the icon is chosen
      // again on each refresh. The native size is set after the sprite, since it is taken from it.
      icon->setSprite((car->*up.inCoins)() ? coin : dia);
      icon->setNativeSize();
    }
    write(this->*up.currentText, shown((car->*up.current)() * up.shownScale));
    // Level() of the car caps each of its four properties. With a cap of 3, a property at 2 shows
    // its next value and price, while one at 3 shows Max twice and its next value and price are
    // not asked for.
    if ((car->*up.level)() < car->Level()) {
      write(this->*up.nextText, shown((car->*up.next)() * up.shownScale));
      write(this->*up.priceText, std::to_string((car->*up.price)()));
    } else {
      write(this->*up.nextText, Max);
      write(this->*up.priceText, Max);
    }
  }
}

// --- upgrades ---------------------------------------------------------------------------------------

void CarsView::OnUpClick(int i) {
  if (i < 0 || i > 3) return;
  RunUpgrade(UpgradeAt(i));
}

// Tests the lock and the cap before any payment, then pays, raises the level and redraws. Every
// early return leaves both the level and the balance untouched.
void CarsView::RunUpgrade(const Upgrade& up) {
  Car* car = currentCar();
  PlayerManager* pm = PlayerManager::Instance;
  if (!car || !pm) return;
  if (car->Locked()) {
    Toast("Locked");
    Play(MusicName::wrong);
    return;
  }
  const int level = (car->*up.level)();
  if (level >= car->Level()) {
    Toast("Highest Level");
    Play(MusicName::wrong);
    return;
  }
  // Price and currency describe the step from the present level, so they are read before the level
  // is raised; afterwards the same calls would describe the step after it.
  const int price = (car->*up.price)();
  const bool coins = (car->*up.inCoins)();
  // The same call tests the balance and takes the price, and nothing further down charges again.
  // When it fails, the player is offered the shop for the currency that ran short.
  if (!(coins ? pm->GetCoins(price) : pm->GetTickets(price))) {
    AskToBuy(up.shortText, coins);
    return;
  }
  (car->*up.setLevel)(level + 1);
  // The redraw follows the new level, so the bars, the next values and the prices already show the
  // step after this one.
  UpdateBasicsCarInfo(car);
  if (coins)
    UpdateCoins();
  else
    UpdateTickets();

  const int now = (car->*up.level)();
  if (coins || !up.diamondsFromOldLevel)
    Toast(tx::text::composite(coins ? kCoinsSuccess : up.diamondText, {now, now + 1}));
  else
    Toast(tx::text::composite(up.diamondText, {now - 1, now}));
  Play(MusicName::upgrade);
  // The bridge hears of speed upgrades only.
  if (up.reportsSkill) bridge().ClickSkillUpBtn("CarSkill");
}

// Works as a toggle: a second press closes the panel. A locked car is turned away before anything
// moves, while a missing car passes that test.
void CarsView::OnBtnShowUpClick() {
  Car* car = currentCar();
  if (car && car->Locked()) {
    Toast("Locked");
    Play(MusicName::wrong);
    return;
  }
  Play(MusicName::click);
  // The paint panel closes first, so what it restores does not undo the opening below.
  if (Active(imgColor)) ClosePaintPanel();
  if (Active(imgUp)) {
    CloseUpgradePanel();
  } else {
    SetActive(imgUpGL, true);
    // Next and the browsing arrows are hidden while upgrading, so the car cannot be changed under
    // the open panel; CloseUpgradePanel brings them back.
    SetActive(btnNext, false);
    SetActive(btnPreCar, false);
    SetActive(btnNextCar, false);
    SetActive(imgUp, true);
    // The panel rises from 200 units below its rest position, while the info panel moves aside to
    // the place kept for it above.
    Slide(imgUp, imgUpPos - tx::Vec3{0, 200, 0}, imgUpPos, kUpSlide);
    Slide(imgCarInfo, imgCarInfoPos, imgCarInfoToUpPos, kUpSlide);
    SetCanWander(false);
  }
  // Done for opening and closing alike, so either press counts as activity.
  ResetIdleTime();
  bridge().ClickSelectBtn("ShowUp");
}

// Undoes the opening of the upgrade panel. The upgrade button and the paint button both close it
// through here, so anything new that opening hides must be restored here.
void CarsView::CloseUpgradePanel() {
  SetActive(imgUpGL, false);
  SetActive(btnGetFree, true);
  SetActive(btnNext, true);
  SetActive(btnPreCar, true);
  SetActive(btnNextCar, true);
  HideUp();
  SetCanWander(true);
}

// The panel vanishes at once and only the info panel slides. It starts from where it is now, not
// from its raised position, so closing in the middle of the opening slide causes no jump.
void CarsView::HideUp() {
  SetActive(imgUp, false);
  if (imgCarInfo) Slide(imgCarInfo, imgCarInfo->transform().localPosition(), imgCarInfoPos, kHideUpSlide);
}

// --- paint --------------------------------------------------------------------------------------------

void CarsView::OnBtnColorClick() {
  Car* car = currentCar();
  if (car && car->Locked()) {
    Toast("Locked");
    Play(MusicName::wrong);
    return;
  }
  Play(MusicName::click);
  // Closed in full, so the arrows and the free-coins button it hid come back with the info panel.
  if (Active(imgUp)) CloseUpgradePanel();
  // Like the upgrade button, this one toggles its panel.
  if (Active(imgColor)) {
    ClosePaintPanel();
  } else {
    // The info panel makes room for the swatches. Apply stays hidden until a colour is picked, so
    // it cannot be pressed with the choice left from an earlier visit.
    SetActive(imgCarInfo, false);
    SetActive(btnApplyColor, false);
    ShowOrHideColor(true);
  }
  ResetIdleTime();
  bridge().ClickSelectBtn("BtnColor");
}

void CarsView::ClosePaintPanel() {
  UpdateCarColor();
  ShowOrHideColor(false);
  SetActive(imgCarInfo, true);
  SetActive(btnNext, true);
  SetCanWander(true);
}

// Next and camera wandering are the opposite of the panel: both are off while it is open and
// return when it closes.
void CarsView::ShowOrHideColor(bool show) {
  SetActive(imgColorGL, show);
  SetActive(imgColor, show);
  SetActive(btnNext, !show);
  if (show)
    if (Car* car = currentCar())
      for (size_t i = 0; i < imgColorlocked.size() && i < car->colorLockeds.size(); ++i)
        if (imgColorlocked[i]) imgColorlocked[i]->object().setActive(!car->colorLockeds[i]);
  SetCanWander(!show);
}

// Previews the colour of the pressed swatch and remembers it for OnBtnApplyColorClick. An index
// outside 0 to ColorCount - 1 changes nothing.
void CarsView::ColorChange(tx::Button* currentBtn, int i) {
  Car* car = currentCar();
  if (!car || !currentBtn || i < 0 || i >= Car::ColorCount) return;
  // Apply unlocks this index and paints with currentColor, so the two must be set by the same
  // press.
  currentcolorid = i;
  // The paint is whatever colour the button's own image has; a button without an image gives
  // white.
  const tx::Image* swatch = currentBtn->object().getComponent<tx::Image>();
  const tx::Color colour = swatch ? swatch->color() : tx::Color::white();
  if (car->colorLockeds[static_cast<size_t>(i)]) {
    SetActive(btnApplyColor, true);
  } else {
    // A free colour needs no Apply; hiding it keeps Apply from charging for this one.
    SetActive(btnApplyColor, false);
    car->color = colour;
    SaveStore::SetColor(std::string(Car::STR_COLOR) + std::to_string(car->ID()), colour);
  }
  Paint(colour);
  // The manager needs no null test, as the car above came from it.
  CarManager::Instance->currentColor = colour;
  Play(MusicName::click);
  bridge().ClickSelectBtn("ColorChange");
}

void CarsView::OnBtnApplyColorClick() {
  Car* car = currentCar();
  PlayerManager* pm = PlayerManager::Instance;
  if (!car || !pm) return;
  // The payment comes first; without it neither the unlock nor the saved colour changes.
  if (!pm->GetCoins(kColorPrice)) {
    Toast("不足的金币");
    OpenShop(0);
    return;
  }
  car->UnColorLocked(currentcolorid);
  const tx::Color colour = CarManager::Instance->currentColor;
  // The key joins STR_COLOR and the car's id, as in ColorChange, so each car keeps one saved
  // colour and a new one overwrites it.
  SaveStore::SetColor(std::string(Car::STR_COLOR) + std::to_string(car->ID()), colour);
  UpdateCoins();
  car->color = colour;
  Play(MusicName::paint);
  UpdateInfo(car);
  Toast("Success");
  bridge().ClickSelectBtn("ApplyColor");
}
