/*
 * Runs the pause panel of a race. Opening the pause or nitro page stops the race, and resuming
 * plays a countdown on real time whose callback hides the panel, brings back the race view and
 * only then lets the race run. The pause, settings and nitro pages are separate objects switched
 * on and off. Choices live in SetManager: control scheme and camera view are stored on the click,
 * while the slider volumes are stored on resuming or loading a scene, so the sliders have to be
 * filled from the saved values when a page opens.
 */
#include "game/race/PauseView.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/GameMgr.h"
#include "game/common/TimeWJ.h"
#include "game/data/SetManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GameView.h"
#include "game/race/InputSystem.h"
#include "game/shell/GameManager.h"
#include "game/shell/SendMsgAndroidUtil.h"
#include "game/shell/SoundManager.h"
#include "game/ui/GoodMono.h"
#include "game/ui/UiSound.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

namespace {

// The scheme button not chosen.
const tx::Color kUnchosen{0.48627451f, 0.48627451f, 0.48627451f, 1.0f};
// The pause page's nitro offers: goods rows 15, 16 and 17.
constexpr int kNitroOffers[3] = {15, 16, 17};

// Every audio source on an active object, the sound service's included.
template <class F>
void forEachAudioSource(F&& fn) {
  // The sources are gathered first and fn runs after the walk, so nothing fn does can disturb the
  // iteration. Sources on inactive objects are skipped and keep their state.
  std::vector<tx::AudioSource*> sources;
  tx::engine().forEachLiveComponent([&](tx::Component& c) {
    if (!c.object().activeInHierarchy()) return;
    if (auto* s = dynamic_cast<tx::AudioSource*>(&c)) sources.push_back(s);
  });
  for (tx::AudioSource* s : sources) fn(*s);
}

void enableEveryAudioSource() {
  forEachAudioSource([](tx::AudioSource& s) { s.setEnabled(true); });
}

// The engine sound of the player's car, when a race is under way.
tx::AudioSource* playerEngineSound() {
  // Null when there is no manager, race, car or sound, so callers test the result.
  if (!GameMgr::Instance || !GameMgr::Instance->gameControll) return nullptr;
  Zelk_CarControllerV3* car = GameMgr::Instance->gameControll->playerCarControll.get();
  return car ? car->engineSoundOn.get() : nullptr;
}

void setShown(const tx::Ref<tx::SceneObject>& obj, bool on) {
  if (obj) obj->setActive(on);
}

void paint(const tx::Ref<tx::Button>& button, tx::Color c) {
  if (!button) return;
  if (auto* g = button->object().getComponent<tx::Image>()) g->setColor(c);
}

// GamePause takes whether the race runs: false here, true at the end of the resume countdown.
void pauseRace() {
  if (GameMgr::Instance) GameMgr::Instance->GamePause(false);
}

}  // namespace

// --- PauseAni ---------------------------------------------------------------------------------

void PauseAni::Show(std::function<void()> a) {
  // ShowGetNos disables every source on an active object, so the button source is enabled again
  // before the first countdown sound is asked for.
  if (SoundManager::Instance)
    if (tx::AudioSource* button = SoundManager::Instance->buttonSource()) button->setEnabled(true);
  PlayUiSound("go1");
  action = std::move(a);
  t = 0;
  num = 3;
  fontsize = 150;
  // Index 2 holds the picture of 3, the number the countdown starts on.
  if (img && daosu.size() == 3) img->setSprite(daosu[2]);
  transform().setLocalScale(tx::Vec3::one());
  object().setActive(true);
}

void PauseAni::onFrame() {
  // The game clock stands still while the countdown runs.
  const float d = TimeWJ::RealDeltaTime();
  // t grows by 3 per real second and so reaches 1 after a third of a second. Over that step the
  // scale shrinks by about 0.1, then returns to one for the next number.
  t += 3.0f * d;
  transform().setLocalScale(transform().localScale() - tx::Vec3::one() * (d * 0.3f));
  if (t < 1.0f) return;
  transform().setLocalScale(tx::Vec3::one());
  t = 0;
  // From num 3, the first expiry shows daosu[1] (the 2), the second shows daosu[0] (the 1), and
  // the third arrives here with num 1 and ends the countdown.
  if (num == 1) {
    PlayUiSound("go4");
    // The action is moved to a local and the member emptied before the call, so it runs once per
    // Show and stays alive even if the call assigns a new action.
    std::function<void()> run = std::move(action);
    action = nullptr;
    if (run) run();
    object().setActive(false);
  } else {
    if (img && num >= 2 && num - 2 < static_cast<int>(daosu.size()))
      img->setSprite(daosu[static_cast<size_t>(num - 2)]);
    PlayUiSound("go1");
  }
  --num;
}

// --- PauseView --------------------------------------------------------------------------------

std::string PauseView::CameraViewName(int view) {
  // The check comes first because view indexes both constant arrays.
  if (view < 0 || view > 1) return {};
  if (auto text = TextLuangerManager::GetStringById(kCameraViewTextIds[view])) return *text;
  return kCameraViewNames[view];
}

void PauseView::onCreate() {
  PanelBase<PauseView>::onCreate();
  TextLuangerManager::Clear();
  // Each handler tests self before it calls into the panel.
  tx::Ref<PauseView> self(this);
  auto bind = [&](const tx::Ref<tx::Button>& button, void (PauseView::*handler)()) {
    RegisterBtn(button, RegisterNull([self, handler] {
                  if (self) (self.get()->*handler)();
                }));
  };
  auto bindInt = [&](const tx::Ref<tx::Button>& button, void (PauseView::*handler)(int), int value) {
    RegisterBtn(button, RegisterNum([self, handler](int v) {
                  if (self) (self.get()->*handler)(v);
                }),
                value);
  };
  auto bindBool = [&](const tx::Ref<tx::Button>& button, void (PauseView::*handler)(bool), bool value) {
    RegisterBtn(button, RegisterBool([self, handler](bool v) {
                  if (self) (self.get()->*handler)(v);
                }),
                value);
  };
  // Both resume buttons share one handler, which closes the pause and nitro pages alike.
  bind(btnResume, &PauseView::OnBtnResumeClick);
  bind(btnNosResume, &PauseView::OnBtnResumeClick);
  bindBool(btnMenu, &PauseView::OnBtnLoadScen, true);
  bindBool(btnRestart, &PauseView::OnBtnLoadScen, false);
  bind(btnShowSet, &PauseView::OnBtnShwoSetClick);
  bind(btnCloseSet, &PauseView::CloseSet);
  bindInt(btnGray, &PauseView::OnBtnControllChange, 0);
  bindInt(btnArrow, &PauseView::OnBtnControllChange, 1);
  bindBool(btnLastCamera, &PauseView::OnBtnCameraChange, false);
  bindBool(btnNextCamera, &PauseView::OnBtnCameraChange, true);
  bind(btnGetFreeNos, &PauseView::OnBtnGetFreeNosClick);
  bind(btnGetFreeNosP, &PauseView::OnBtnGetFreeNosClick);
  bind(btnGetFreeCoins, &PauseView::OnBtnGetFreeCoinsClick);

  // A wide screen keeps the height of the reference canvas, a narrower one its width.
  if (auto* scaler = object().getComponentInParent<tx::CanvasScaler>()) {
    const tx::Screen& screen = tx::Screen::get();
    // Cross-multiplying compares with 16:9 without a division: 1920x1080 gives 17280 on both sides
    // and matches height, 1024x768 gives 9216 against 12288 and matches width.
    scaler->matchWidthOrHeight = screen.width() * 9 >= screen.height() * 16 ? 1.0f : 0.0f;
  }
}

// A saved value other than 0 or 1 leaves the current input scheme alone.
void PauseView::SetController() {
  if (!SetManager::Instance) return;
  const int c = SetManager::Instance->set.ControlType();
  if ((c == 0 || c == 1) && InputSystem::Instance) InputSystem::Instance->SwitchController(c);
}

// Applies the saved view to the race camera; a value other than 0 or 1 leaves its mode unchanged.
void PauseView::SetCamera() {
  if (!SetManager::Instance || !Zelk_Camera::Instance) return;
  const int v = SetManager::Instance->set.CameraPoint();
  if (v == 0) Zelk_Camera::Instance->cameraMode = Zelk_Camera::CameraMode::TPS;
  if (v == 1) Zelk_Camera::Instance->cameraMode = Zelk_Camera::CameraMode::FPS;
}

void PauseView::Init() {
  tx::Ref<GoodMono> offers[3] = {btnNos1, btnNos2, btnNos3};
  for (int i = 0; i < 3; ++i) {
    if (!offers[i]) {
      tx::Log::error("PauseView: nitro offer " + std::to_string(i + 1) + " is not set");
      continue;
    }
    // The offer receives the race's nitro label before its Init runs.
    if (GameInfoView::Instance) offers[i]->txtRaceNos = GameInfoView::Instance->txtNos;
    offers[i]->Init(kNitroOffers[i]);
  }
}

void PauseView::showSavedSettings() {
  if (!SetManager::Instance) return;
  const SetManager& s = *SetManager::Instance;
  UpdateTextCamera(s.set.CameraPoint());
  UpdateImageControll(s.set.ControlType());
  // Set without notifying, so filling the sliders does not count as the player moving them.
  if (musicSlider) musicSlider->setValueWithoutNotify(s.MusicVolume());
  if (soundSlider) soundSlider->setValueWithoutNotify(s.SoundVolume());
}

void PauseView::ShowPanel() {
  Show();
  setShown(imgPause, true);
  setShown(imgSet, false);
  setShown(imgNos, false);
  pauseRace();
  showSavedSettings();
}

void PauseView::ShowGetNos() {
  Show();
  // Undone by HidePanel on resuming and by OnBtnLoadScen on leaving; another way out of this page
  // would have to enable the sources too.
  forEachAudioSource([](tx::AudioSource& s) { s.setEnabled(false); });
  setShown(imgNos, true);
  setShown(imgPause, false);
  setShown(imgSet, false);
  pauseRace();
  // Resuming saves the sliders: they must hold the saved volumes, also when the pause page never opened.
  showSavedSettings();
}

void PauseView::HidePanel() {
  Hide();
  // The resume click has already stored the slider values, so this reads the volume the player
  // just chose.
  if (SoundManager::Instance && SetManager::Instance)
    SoundManager::Instance->SetBGMVolume(SetManager::Instance->MusicVolume());
  // Enabled on its own because the walk below passes over inactive objects.
  if (tx::AudioSource* engineSound = playerEngineSound()) engineSound->setEnabled(true);
  forEachAudioSource([](tx::AudioSource& s) {
    s.setEnabled(true);
    // Looping sounds are started again; one-shot sources are only enabled, so an old effect is not
    // repeated.
    if (s.loop && s.clip) s.play();
  });
}

void PauseView::ShowSet(float mv, float sv) {
  setShown(imgSet, true);
  setShown(imgPause, false);
  if (musicSlider) musicSlider->setValueWithoutNotify(mv);
  if (soundSlider) soundSlider->setValueWithoutNotify(sv);
}

// Only switches pages; no setting is stored here.
void PauseView::CloseSet() {
  setShown(imgSet, false);
  setShown(imgPause, true);
}

void PauseView::UpdateImageControll(int i) {
  if (i != 0 && i != 1) return;
  paint(btnGray, i == 0 ? tx::Color::white() : kUnchosen);
  paint(btnArrow, i == 1 ? tx::Color::white() : kUnchosen);
}

void PauseView::UpdateTextCamera(int i) {
  if (i != 0 && i != 1) return;
  if (txtCamera) txtCamera->setText(CameraViewName(i));
}

// A missing slider leaves its saved volume as it was.
void PauseView::saveVolumes() {
  if (!SetManager::Instance) return;
  if (soundSlider) SetManager::Instance->SetSoundVolume(soundSlider->value());
  if (musicSlider) SetManager::Instance->SetMusicVolume(musicSlider->value());
}

// The pages vanish at once, but the race stays paused until the countdown ends. GamePause(true)
// comes last in the callback, when the sounds and the race view are back.
void PauseView::OnBtnResumeClick() {
  setShown(imgPause, false);
  setShown(imgNos, false);
  tx::Ref<PauseView> self(this);
  if (pauseAni)
    pauseAni->Show([self] {
      if (!self) return;
      self->HidePanel();
      if (GameView::Instance) GameView::Instance->ShowPanel();
      if (GameMgr::Instance) GameMgr::Instance->GamePause(true);
    });
  else
    tx::Log::error("PauseView: no countdown (pauseAni) to resume through");
  // Runs right after the countdown starts, not after it ends, so HidePanel later finds the new
  // volumes.
  saveVolumes();
  PlayUiSound("confirm");
  SendMsgAndroidUtil::Instance()->ClickContinueGameBtn();
}

void PauseView::OnBtnLoadScen(bool b) {
  saveVolumes();
  // The time scale belongs to the clock, not to the scene, so it is set to normal before the next
  // scene loads.
  tx::clock().timeScale = 1.0f;
  enableEveryAudioSource();
  // Has to follow the line above, which would otherwise switch the engine sound back on.
  if (tx::AudioSource* engineSound = playerEngineSound()) engineSound->setEnabled(false);
  if (b) {
    tx::engine().loadScene("Garage");
  } else {
    setShown(Load, true);
    tx::engine().reloadActiveScene();
  }
  SendMsgAndroidUtil::Instance()->ClickSelectBtn("BtnLoadScen");
}

void PauseView::OnBtnShwoSetClick() {
  if (SetManager::Instance) ShowSet(SetManager::Instance->MusicVolume(), SetManager::Instance->SoundVolume());
  SendMsgAndroidUtil::Instance()->ClickSelectBtn("BtnShowSet");
}

void PauseView::OnBtnControllChange(int i) {
  if (!SetManager::Instance) return;
  // Stored first, then read back for the switch, so the input system follows what the settings
  // hold.
  SetManager::Instance->set.SetControlType(i);
  UpdateImageControll(i);
  if (InputSystem::Instance) InputSystem::Instance->SwitchController(SetManager::Instance->set.ControlType());
}

// With two views, either button toggles. The added 2 keeps the result from going negative: back
// from view 0 gives -1 % 2 = -1, then +2 = 1, so view 1.
void PauseView::OnBtnCameraChange(bool isAdd) {
  if (!SetManager::Instance) return;
  Set& set = SetManager::Instance->set;
  // Only the saved choice changes: the race camera takes it at the next race's set-up.
  const int next = ((set.CameraPoint() + (isAdd ? 1 : -1)) % 2 + 2) % 2;
  set.SetCameraPoint(next);
  UpdateTextCamera(next);
}

void PauseView::OnBtnGetFreeCoinsClick() {
  // gt is set before the call because both reward buttons make the same request and differ only in
  // this value.
  GameMgr::gt = AdGetType::FreeCoins;
  GameManager::GetFreeCoint();
}

void PauseView::OnBtnGetFreeNosClick() {
  GameMgr::gt = AdGetType::FreeNos;
  GameManager::GetFreeCoint();
}

// Values other than 1 and 2 open nothing.
void PauseView::OnBtnOpenGame(int i) {
  if (i == 1) GameManager::OpenDownload("com.pelvorn.marlix");
  if (i == 2) GameManager::OpenDownload("com.pelvorn.quenta");
}
