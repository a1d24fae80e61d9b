#pragma once
#include <vector>

#include "game/ui/PanelBase.h"

namespace tx {
class Button;
}
class ColorAAni;

// The race HUD: steering, brake and nitro buttons of both schemes, and pause, camera and control
// buttons. Presses are told apart by the pressed object's name.
class GameView : public PanelBase<GameView> {
  TX_COMPONENT(GameView)
 public:
  tx::Ref<tx::Button> btnSteerLeft, btnSteerRight;
  tx::Ref<tx::Button> btnFullG, btnFullA1, btnFullA2;
  tx::Ref<tx::Button> btnBrakeG, btnBrakeA1, btnBrakeA2;
  tx::Ref<tx::Button> btnCamera, btnControll, btnPause;
  tx::Ref<tx::Button> btnScreenShot;
  tx::Ref<tx::SceneObject> JieTu;  // photo-mode panel template
  std::vector<tx::Ref<ColorAAni>> fullanis;
  bool canDift = false, btnBrakeGDown = false;
  int isDownNum = 0;

  void onCreate() override;
  void onStart() override;

  // Binds the race's buttons; the controller calls it once per race (LoadMaps).
  void InitInGameScene();
  // Shows the widget tree and sets the time scale to 1.
  void ShowPanel();
  void ShowOrHideColorAAni(bool b);
  static void AddEventDown(const tx::Ref<tx::Button>& button, VoidDelegate onDown);
  static void AddEventAlways(const tx::Ref<tx::Button>& button, VoidDelegate onDown, VoidDelegate onUp);

  void OnBtnPauseClick();
  void OnBtnCameraClick();
  void OnBtnControllClick();
  void OnDownAlwaysInGameScene(tx::SceneObject* go);
  void OnUpAlwaysInGameScene(tx::SceneObject* go);
  void OnDownOnlyInGameScene(tx::SceneObject* go);
  void BtnAlwaysInGameScene(tx::SceneObject* go, bool b);
  void OnBtnScreenShot();

  // The race's buttons are bound and on screen: what a press of one of them (or of its key) needs.
  bool RaceButtonsLive() const;

 private:
  bool raceButtonsBound = false;
};
