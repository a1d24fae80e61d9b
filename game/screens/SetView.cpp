#include "game/screens/SetView.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/KeyMap.h"
#include "engine/ui/Ui.h"
#include "game/data/SetManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GuideView.h"
#include "game/race/PauseView.h"
#include "game/screens/CarsView.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UiSound.h"
#include "game/vehicles/ShowroomCameras.h"

namespace {

void paint(const tx::Ref<tx::Button>& btn, const tx::Color& c) {
  if (!btn) return;
  if (auto* img = btn->object().getComponent<tx::Image>()) img->setColor(c);
}

// One step through 0 .. count-1, wrapping at both ends.
int stepped(int value, bool up, int count) { return ((value + (up ? 1 : -1)) % count + count) % count; }

bool pressIfShown(const tx::Ref<tx::Button>& btn) {
  if (!btn || !btn->object().activeInHierarchy() || !btn->interactable()) return false;
  btn->onClick.invoke();
  return true;
}

}  // namespace

void SetView::onCreate() {
  PanelBase<SetView>::onCreate();
  tx::Ref<SetView> self(this);
  auto bindInt = [&](const tx::Ref<tx::Button>& button, void (SetView::*handler)(int), int value) {
    RegisterBtn(button, RegisterNum([self, handler](int v) {
                  if (self) (self.get()->*handler)(v);
                }),
                value);
  };
  auto bindBool = [&](const tx::Ref<tx::Button>& button, void (SetView::*handler)(bool), bool value) {
    RegisterBtn(button, RegisterBool([self, handler](bool v) {
                  if (self) (self.get()->*handler)(v);
                }),
                value);
  };
  bindInt(btnGray, &SetView::OnBtnControllChange, 0);
  bindInt(btnArrow, &SetView::OnBtnControllChange, 1);
  bindBool(btnLastCamera, &SetView::OnBtnCameraChange, false);
  bindBool(btnNextCamera, &SetView::OnBtnCameraChange, true);
  bindBool(btnLastLanguage, &SetView::OnBtnLanguageChange, false);
  bindBool(btnNextLanguage, &SetView::OnBtnLanguageChange, true);
  RegisterBtn(btnClose, RegisterNull([self] {
                if (self) self->OnBtnCloseClick();
              }));
  RegisterBtn(btnTutorial, RegisterNull([self] {
                if (self) self->OnBtnTutorialClick();
              }));

  // Each slider gets one listener of its own, heard at once: the volume of its audio source.
  if (musicSlider) {
    musicSlider->onValueChanged.removeAllListeners();
    musicSlider->onValueChanged.addListener([](float v) {
      if (SoundManager::Instance) SoundManager::Instance->SetBGMVolume(v);
    });
  }
  if (soundSlider) {
    soundSlider->onValueChanged.removeAllListeners();
    soundSlider->onValueChanged.addListener([](float v) {
      if (SoundManager::Instance) SoundManager::Instance->SetEffectsVolume(v);
    });
  }
}

void SetView::ShowSeting() {
  PlayUiSound(MusicName::confirm);
  if (UIGameObject) UIGameObject->setActive(true);
  shownFrame = tx::engine().clock().frameCount;
  if (!SetManager::Instance) {
    tx::Log::error("SetView: no settings record to show");
    return;
  }
  const SetManager& s = *SetManager::Instance;
  UpdateImageControll(s.set.ControlType());
  UpdateTextCamera(s.set.CameraPoint());
  UpdateTextLanguage(s.Language());
  // A slider that moves applies its value through its listener.
  if (musicSlider) musicSlider->setValue(s.MusicVolume());
  if (soundSlider) soundSlider->setValue(s.SoundVolume());
}

void SetView::OnBtnCloseClick() {
  PlayUiSound(MusicName::confirm);
  if (UIGameObject) UIGameObject->setActive(false);
  CloseApply();
  // The garage's idle fly-around may start again, its idle time counted from now.
  if (CarsView::Instance && CarsView::Instance->dragCamera)
    CarsView::Instance->dragCamera->SetCanWander(true);
  SendMsgAndroidUtil::Instance()->ClickOpenSettingBtn(false);
}

void SetView::OnBtnTutorialClick() {
  OnBtnCloseClick();
  if (!tx::engine().loadScene(GuideView::kGuideScene)) return;  // logged by the engine
  SendMsgAndroidUtil::Instance()->LoadScene(GuideView::kGuideScene);
}

void SetView::OnBtnControllChange(int i) {
  PlayUiSound(MusicName::confirm);
  if (SetManager::Instance) SetManager::Instance->set.SetControlType(i);
  UpdateImageControll(i);
}

void SetView::OnBtnCameraChange(bool isAdd) {
  PlayUiSound(MusicName::confirm);
  if (!SetManager::Instance) return;
  Set& set = SetManager::Instance->set;
  set.SetCameraPoint(stepped(set.CameraPoint(), isAdd, 2));
  UpdateTextCamera(set.CameraPoint());
}

void SetView::OnBtnLanguageChange(bool isAdd) {
  PlayUiSound(MusicName::confirm);
  if (!SetManager::Instance) return;
  SetManager& s = *SetManager::Instance;
  const int current = s.Language() >= 0 && s.Language() < LanguageTypeCount ? s.Language() : 0;
  // Stores the choice and re-texts every registered text of every screen.
  s.SetLanguage(stepped(current, isAdd, LanguageTypeCount));
  UpdateTextLanguage(s.Language());
}

void SetView::UpdateTextCamera(int i) {
  if (i != 0 && i != 1) return;
  if (!txtCamera) return;
  // The same names the pause screen shows, as data texts that follow the language.
  UIWjTextInt* name = txtCamera->object().getComponent<UIWjTextInt>();
  if (!name) name = txtCamera->object().addComponent<UIWjTextInt>();
  name->Init(PauseView::kCameraViewTextIds[i]);
  if (TextLuangerManager::GetStringById(name->Key()[0]))
    TextLuangerManager::RegisterTextAndUpdate(name);
  else
    txtCamera->setText(PauseView::CameraViewName(i));
}

void SetView::UpdateTextLanguage(int language) {
  if (language < 0 || language >= LanguageTypeCount) return;
  if (txtLanguage) txtLanguage->setText(kLanguageNames[static_cast<size_t>(language)]);
}

void SetView::UpdateImageControll(int i) {
  if (i == 0) {
    paint(btnGray, tx::Color::white());
    paint(btnArrow, black);
  } else if (i == 1) {
    paint(btnGray, black);
    paint(btnArrow, tx::Color::white());
  }
}

void SetView::CloseApply() {
  PlayUiSound(MusicName::confirm);
  if (!SetManager::Instance) return;
  if (soundSlider) SetManager::Instance->SetSoundVolume(soundSlider->value());
  if (musicSlider) SetManager::Instance->SetMusicVolume(musicSlider->value());
}

void SetView::onFrame() {
  if (!UIGameObject || !UIGameObject->activeInHierarchy()) return;
  if (tx::engine().clock().frameCount == shownFrame) return;
  if (MessageWindow::Instance && MessageWindow::Instance->tanchang &&
      MessageWindow::Instance->tanchang->activeInHierarchy())
    return;
  const tx::Input& in = tx::Input::get();
  if (in.keyDown(tx::keys::Back) || in.keyDown(tx::keys::Pause)) pressIfShown(btnClose);
}
