// The settings panel on the menu canvas (854 x 480 reference): the two steering schemes, the race camera's
// view, the music and sound sliders, the language row, the tutorial replay and close.
#include <string>

#include "content/menu/MenuLayouts.h"
#include "content/ui/Widgets.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/PauseView.h"
#include "game/screens/SetView.h"

namespace {

const tx::Color kDim{0.02f, 0.03f, 0.06f, 0.78f};
const tx::Color kCaption{0.99f, 0.83f, 0.3f, 1.0f};
// The language row's caption; the interface texts have no row for it yet.
constexpr const char* kLanguageCaption = "Language";
constexpr float kLeft = -190;  // captions
constexpr float kMiddle = 60;  // the controls of each row centre here

// A row's caption in the left column.
tx::Text* caption(tx::SceneObject& parent, const std::string& name, TextTag tag, const std::string& english,
                  float y) {
  return widgets::tagged(parent, name, tag, english, 22, {150, 36}, {kLeft, y});
}

// A row that steps through choices: previous, the choice's name, next.
void stepper(tx::SceneObject& box, const std::string& prefix, float y, tx::Ref<tx::Button>& last,
             tx::Ref<tx::Text>& name, tx::Ref<tx::Button>& next, const std::string& shown) {
  last = widgets::pictureButton(box, "btnLast" + prefix, "icons/arrow_left", {46, 46}, {kMiddle - 110, y});
  name = widgets::text(box, "txt" + prefix, shown, 24, {170, 40}, {kMiddle, y});
  next = widgets::pictureButton(box, "btnNext" + prefix, "icons/arrow_right", {46, 46}, {kMiddle + 110, y});
}

}  // namespace

tx::SceneObject* buildSettingsPanel(tx::SceneObject& canvas) {
  tx::SceneObject* root = canvas.createChild("SetView");
  widgets::fill(*root);
  auto* view = root->addComponent<SetView>();
  tx::SceneObject* ui = widgets::panel(*root, "UI", kDim);
  view->UIGameObject = ui;

  tx::SceneObject& box =
      widgets::image(*ui, "Box", {600, 440}, {0, 0}, tx::Color::white(), "frames/panel")->object();
  widgets::tagged(box, "Title", TextTag::Setting, "Settings", 30, {400, 44}, {0, 184}, kCaption);
  view->btnClose = widgets::pictureButton(box, "btnClose", "icons/close", {50, 50}, {266, 186});

  // Steering: tilting the device or the on-screen arrows; the chosen one is white, the other grey.
  widgets::picture(box, "Control", "hud/controls", {46, 46}, {kLeft, 112});
  view->btnGray = widgets::pictureButton(box, "btnGray", "pause/tilt", {72, 72}, {kMiddle - 64, 112});
  view->btnArrow = widgets::pictureButton(box, "btnArrow", "pause/arrows", {72, 72}, {kMiddle + 64, 112});

  caption(box, "Camera", TextTag::Camera, "Camera", 38);
  stepper(box, "Camera", 38, view->btnLastCamera, view->txtCamera, view->btnNextCamera,
          PauseView::kCameraViewNames[0]);
  // The view's name is a data text, the pause screen's own.
  view->txtCamera->object().addComponent<UIWjTextInt>()->Init(PauseView::kCameraViewTextIds[0]);

  caption(box, "Music", TextTag::Music, "Music", -24);
  view->musicSlider = widgets::volumeSlider(box, "musicSlider", {kMiddle, -24});
  caption(box, "Sound", TextTag::Sound, "Sound", -80);
  view->soundSlider = widgets::volumeSlider(box, "soundSlider", {kMiddle, -80});

  widgets::picture(box, "LanguageIcon", "settings/globe", {34, 34}, {kLeft - 58, -146});
  widgets::text(box, "Language", kLanguageCaption, 22, {120, 36}, {kLeft + 14, -146});
  stepper(box, "Language", -146, view->btnLastLanguage, view->txtLanguage, view->btnNextLanguage,
          SetView::kLanguageNames[0]);

  // Drives the tutorial race again.
  tx::Button* tutorial =
      widgets::button(box, "btnTutorial", "Tutorial", {200, 40}, {0, -194}, {0.16f, 0.45f, 0.85f, 1});
  if (tx::SceneObject* caption = tutorial->object().find("Text")) {
    caption->getComponent<tx::Text>()->setFontSize(20);
    caption->addComponent<UIWjTextTag>()->textTag = TextTag::Tutorial;
  }
  view->btnTutorial = tutorial;

  ui->setActive(false);
  return root;
}
