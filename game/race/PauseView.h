#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ui/PanelBase.h"

namespace tx {
class Button;
class Image;
class Slider;
class Sprite;
class Text;
}  // namespace tx
class GoodMono;

// The resume countdown: 3, 2, 1 for a third of a real second each, then the action.
class PauseAni : public tx::Component {
  TX_COMPONENT(PauseAni)
 public:
  std::function<void()> action;
  tx::Ref<tx::Image> img;
  float t = 0;
  int num = 3;
  std::vector<std::shared_ptr<tx::Sprite>> daosu;  // 1, 2, 3
  int fontsize = 50;

  void Show(std::function<void()> a);
  void onFrame() override;
};

// The pause panel: resume (after a countdown), restart, back to the menu, the settings page, the control
// scheme and camera view, rewarded advertisements, and the nitro page that sells nitro packs.
class PauseView : public PanelBase<PauseView> {
  TX_COMPONENT(PauseView)
 public:
  tx::Ref<tx::Button> btnResume, btnMenu, btnRestart;
  tx::Ref<tx::Button> btnShowSet, btnCloseSet;
  tx::Ref<GoodMono> btnNos1, btnNos2, btnNos3;
  tx::Ref<tx::Button> btnGray, btnArrow;
  tx::Ref<tx::Button> btnLastCamera, btnNextCamera;
  tx::Ref<tx::Button> btnGetFreeNos, btnGetFreeNosP, btnGetFreeCoins;
  tx::Ref<tx::Button> btnNosResume;
  tx::Ref<tx::SceneObject> imgSet, imgNos, imgPause;
  tx::Ref<tx::Text> txtCamera;
  tx::Ref<tx::SceneObject> Load;
  tx::Ref<tx::Slider> musicSlider, soundSlider;
  tx::Ref<PauseAni> pauseAni;

  // The race camera views the settings name: data texts, shown in English while the tables lack them.
  static constexpr int kCameraViewTextIds[2] = {5000, 5001};
  static constexpr const char* kCameraViewNames[2] = {"Chase", "Bonnet"};
  // The name of view 0 (chase) or 1 (bonnet) in the chosen language; empty for any other value.
  static std::string CameraViewName(int view);

  void onCreate() override;

  void SetController();
  void SetCamera();
  void Init();
  void ShowPanel();
  void ShowGetNos();
  void HidePanel();
  void ShowSet(float mv, float sv);
  void CloseSet();
  void UpdateImageControll(int i);
  void UpdateTextCamera(int i);

  void OnBtnResumeClick();
  void OnBtnLoadScen(bool b);
  void OnBtnShwoSetClick();
  void OnBtnControllChange(int i);
  void OnBtnCameraChange(bool isAdd);
  void OnBtnGetFreeCoinsClick();
  void OnBtnGetFreeNosClick();
  void OnBtnOpenGame(int i);

 private:
  // Camera label, scheme buttons and sliders from the saved settings.
  void showSavedSettings();
  // The sliders' values become the saved sound and music volumes.
  void saveVolumes();
};
