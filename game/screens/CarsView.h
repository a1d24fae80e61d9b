#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vec.h"
#include "game/ui/PanelBase.h"

namespace tx {
class Button;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace tx
class Car;
class CameraRotate;
class DragCamera;
class PlayShare;

// The garage: the current car on the showroom stage, its name, class, price or lock and performance,
// the top bar, browsing and buying, and the upgrade and paint panels. While it is shown it also reads
// the desktop keys: Left/Right browse, Enter presses Go, Escape/Backspace press Back (each only when
// its button is on screen and clickable, and no dialog, sign-in or settings panel lies over the garage).
//
// Sources: CarsView.cpp (showing, browsing, buying, the side buttons, the keys), CarsViewUpgrades.cpp
// (the four upgrades, the bars and texts, the paint panel).
class CarsView : public PanelBase<CarsView> {
  TX_COMPONENT(CarsView)
 public:
  // Cameras
  tx::Ref<CameraRotate> ccr;
  tx::Ref<DragCamera> dragCamera;
  // Buttons
  tx::Ref<tx::Button> btnBack, btnNextCar, btnPreCar, btnBuyCar, btnUpSpeed, btnUpBrake, btnUpFuel, btnUpAcc;
  tx::Ref<tx::Button> btnColor, btnUp, btnLevel, btnSet, btnBonus, btnApplyColor, btnNext, btnGetNos;
  tx::Ref<tx::Button> btnGetDiamond, btnGetCoins, btnGetFree, btnShowSign;
  std::vector<tx::Ref<tx::Button>> btnColors;
  // Counters
  tx::Ref<tx::Text> txtPlayerCoins, txtPlayerTickets, txtPlayerNos;
  // Car info
  tx::Ref<tx::Text> txtCarName, txtCarCoin;
  tx::Ref<tx::Image> imgLevel;
  std::vector<std::shared_ptr<tx::Sprite>> carLevel;  // badges by CarLevel
  std::vector<tx::Ref<tx::Image>> ConisOrDia;         // price-currency icons
  std::shared_ptr<tx::Sprite> coin, dia;
  tx::Ref<tx::SceneObject> objLock;
  tx::Ref<tx::SceneObject> imgCarInfo;
  tx::Ref<tx::SceneObject> Bottom, CarnameAndrate;
  // Sub-panels
  tx::Ref<tx::SceneObject> imgUp, imgUpGL, imgColor, imgColorGL, imgSetGL, imgCarInfoToPos;
  // Upgrade and paint widgets
  tx::Ref<tx::Image> imgSpeed, imgBrake, imgFuel, imgAcc;
  tx::Ref<tx::Image> imgUpSpeed, imgUpBrake, imgUpNos, imgUpAcc;
  tx::Ref<tx::Text> txtMaxSpeed, txtBrake, txtMaxFuel, txtAcc;
  tx::Ref<tx::Text> txtCurrentSpeed, txtNextSpeed, txtCurrentBrake, txtNextBrake, txtCurrentFuel, txtNextFuel,
      txtCurrentAcc, txtNextAcc;
  tx::Ref<tx::Text> txtSpeedUpCoins, txtBrakeUpCoins, txtFuelUpCoins, txtAccUpCoins;
  tx::Ref<tx::Image> imgSpeedUpPrice, imgBrakeUpPrice, imgFuelUpPrice, imgAccUpPrice;
  std::vector<tx::Ref<tx::Image>> imgColorlocked;
  // Model
  tx::Ref<tx::SceneObject> CarPos;
  std::string cheku;              // reflection map of the model's windows
  tx::Ref<tx::SceneObject> Rate;  // rating prompt template
  // Constants
  std::string Max = "Max";
  std::string str = "isfristfrist";
  bool moveOK = true;
  int currentcolorid = 0;

  // The key that presses Go; the desktop client names Return and keypad Enter so.
  static constexpr const char* kGoKey = "enter";
  static constexpr int kColorPrice = 1000;  // a locked paint colour, in coins

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  void ShowPanel();
  void HidePanel();
  void UpdateCoins();
  void UpdateTickets();
  void UpdateNos();
  void UpdateCoinsWithAni(float waitTime);
  void UpdateTicWithAni(float waitTime);
  void UpdateNosWithAni(float waitTime);
  void ShowCar(int id, Car* carInfo);
  void DestroyCar();
  void UpdateInfo(Car* car);
  void SetLock(bool v);
  void UpdateCarColor();
  void EnterCameraWander();
  void ExitCameraWander();

  void OnBtnNextCarClick(bool isNext);
  void OnBtnBuyCar();
  void OnBtnBackClick();
  void OnBtnNextClick();
  void OnBtnBonusClick();
  void OnOpenShowPanel(int i);
  void OnBtnGetFreeClick();
  void OnBtnSetClick();
  void OnBtnShowSignClick();
  void OnBtnLevelClick();

  // Upgrades and paint
  void OnUpClick(int i);
  void OnBtnShowUpClick();
  void HideUp();
  void UpdateBasicsCarInfo(Car* car);
  void OnBtnColorClick();
  void ShowOrHideColor(bool show);
  void ColorChange(tx::Button* currentBtn, int i);
  void OnBtnApplyColorClick();

  tx::SceneObject* CurrCarObj() const { return currCarObj.get(); }
  PlayShare* CurrPlayShare() const { return playShare.get(); }

 private:
  // Four upgrades, by the index the upgrade buttons pass.
  struct Upgrade;
  static const Upgrade& UpgradeAt(int i);
  void RunUpgrade(const Upgrade& up);
  // The model's body and spoiler colour (a preview, or the applied paint).
  void Paint(const tx::Color& c);
  // Closing the sub-panels restores what opening them hid.
  void CloseUpgradePanel();
  void ClosePaintPanel();
  void ResetIdleTime();
  void SetCanWander(bool v);
  void CaptureRestPositions();
  void ReadKeys();
  bool OverlayOpen() const;
  tx::Routine LightBlink(tx::Ref<tx::SceneObject> light);

  // Shared by both source files.
  static void Toast(const std::string& text);
  static void Play(const char* clip);
  static void SetActive(const tx::Ref<tx::SceneObject>& obj, bool on);
  static void SetActive(const tx::Ref<tx::Button>& btn, bool on);
  static bool Active(const tx::Ref<tx::SceneObject>& obj);
  // The "not enough" dialog for `format` (with its {0}) and the currency; confirm opens the shop on
  // its coins page (2) or its diamonds page (0).
  static void AskToBuy(const std::string& format, bool coins);
  static void OpenShop(int page);
  // Slides the widget from `from` to `to` (local positions) over `seconds`.
  static void Slide(const tx::Ref<tx::SceneObject>& obj, tx::Vec3 from, tx::Vec3 to, float seconds);

  tx::Ref<tx::SceneObject> currCarObj;
  tx::Ref<PlayShare> playShare;
  // Rest positions of the sliding widgets. Each slides inside a holder anchored where it rests, so
  // these local positions hold for any screen size; they are taken when the screen starts.
  bool restCaptured = false;
  // The frame the garage was shown in: a key that opened it from another screen is not read again here.
  uint64_t shownFrame = 0;
  tx::Vec3 imgUpPos, btnBuyCarPos, imgCarInfoPos, imgCarInfoToUpPos, imgLevelPos, txtCarNamePos, btnNextPos,
      BottomPos, CarnameAndratePos;
};
