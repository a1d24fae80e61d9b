#pragma once
#include <array>
#include <cstdint>

#include "engine/math/Vec.h"
#include "game/data/ConfigSheets.h"
#include "game/ui/PanelBase.h"

namespace tx {
class Button;
class Slider;
class Text;
}  // namespace tx
class UIWjTextInt;

// The settings panel of the garage: control scheme, the race camera's starting view, music and sound
// volumes, and the language. Control, camera and language are stored at once; the volumes are heard
// while a slider moves and stored when the panel closes. Escape/Backspace close it. Tutorial closes
// the panel (storing the volumes) and drives the tutorial race again.
class SetView : public PanelBase<SetView> {
  TX_COMPONENT(SetView)
 public:
  // Each language by its own name, in LanguageType order.
  static constexpr std::array<const char*, LanguageTypeCount> kLanguageNames = {
      "English", "中文",    "Français", "Español", "Português",
      "Deutsch", "Русский", "العربية",  "日本語",  "한국어"};

  tx::Ref<tx::Button> btnGray, btnArrow, btnLastCamera, btnNextCamera, btnClose;
  tx::Ref<tx::Button> btnLastLanguage, btnNextLanguage;
  tx::Ref<tx::Button> btnTutorial;
  // The camera view's name is a data text, so it follows a change of language by itself.
  tx::Ref<tx::Text> txtCamera, txtLanguage;
  tx::Ref<tx::Slider> musicSlider, soundSlider;
  tx::Color black{0.4862745f, 0.4862745f, 0.4862745f, 1};

  void onCreate() override;
  void onFrame() override;

  void ShowSeting();
  void OnBtnCloseClick();
  void OnBtnControllChange(int i);
  void OnBtnCameraChange(bool isAdd);
  void OnBtnLanguageChange(bool isAdd);
  void OnBtnTutorialClick();
  void UpdateTextCamera(int i);
  void UpdateTextLanguage(int language);
  void UpdateImageControll(int i);
  void CloseApply();

 private:
  uint64_t shownFrame = 0;  // keys of the frame that opened the panel belong to the screen that opened it
};
