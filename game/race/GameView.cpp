/*
 * Turns presses on the race HUD into input flags, race actions and the pause and photo screens.
 * InitInGameScene binds the buttons to handlers that hold a Ref to the panel. The held buttons
 * share one press and one release handler, and both end in BtnAlwaysInGameScene, which writes the
 * state to InputSystem. The static AddEvent helpers overwrite a button's callbacks, which is how
 * GuideHud takes over the same buttons for the tutorial.
 */
#include "game/race/GameView.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "game/common/GameMgr.h"
#include "game/race/GameControll.h"
#include "game/race/InputSystem.h"
#include "game/race/PauseView.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameManager.h"
#include "game/shell/SoundManager.h"
#include "game/ui/ColorAni.h"
#include "game/ui/EventTriggerListener.h"

namespace {

// A handler of the live panel; nothing once the panel is gone.
RegisterNull call(GameView* view, void (GameView::*fn)()) {
  tx::Ref<GameView> self(view);
  return [self, fn] {
    if (self) (self.get()->*fn)();
  };
}
VoidDelegate callGo(GameView* view, void (GameView::*fn)(tx::SceneObject*)) {
  tx::Ref<GameView> self(view);
  return [self, fn](tx::SceneObject* go) {
    if (self) (self.get()->*fn)(go);
  };
}

EventTriggerListener* listenerOf(const tx::Ref<tx::Button>& button, const char* what) {
  if (!button) {
    tx::Log::error(std::string("GameView.") + what + ": the button is missing");
    return nullptr;
  }
  return EventTriggerListener::Get(&button->object());
}

// Every audio source of the scene falls silent but the music.
void silenceScene(tx::Scene* scene) {
  if (!scene) return;
  // With no SoundManager music stays null and no source is spared. Nothing in this class switches
  // the disabled sources back on.
  tx::AudioSource* music = SoundManager::Instance ? SoundManager::Instance->musicSource() : nullptr;
  for (const auto& root : scene->roots())
    for (tx::AudioSource* s : root->getComponentsInChildren<tx::AudioSource>(true))
      if (s != music) s->setEnabled(false);
}

}  // namespace

void GameView::onCreate() { PanelBase<GameView>::onCreate(); }

void GameView::onStart() {
  if (!btnScreenShot) return;
  if (GameContext::gameContext && GameContext::gameContext->isTest)
    RegisterBtn(btnScreenShot, call(this, &GameView::OnBtnScreenShot));
  else
    btnScreenShot->object().setActive(false);
}

void GameView::InitInGameScene() {
  RegisterBtn(btnPause, call(this, &GameView::OnBtnPauseClick));
  RegisterBtn(btnCamera, call(this, &GameView::OnBtnCameraClick));
  RegisterBtn(btnControll, call(this, &GameView::OnBtnControllClick));
  for (const auto* b : {&btnFullG, &btnFullA1, &btnFullA2})
    AddEventDown(*b, callGo(this, &GameView::OnDownOnlyInGameScene));
  // These act while held, so both edges are bound; without the release handler the input flag set
  // by the press would stay true.
  for (const auto* b : {&btnBrakeG, &btnBrakeA1, &btnBrakeA2, &btnSteerLeft, &btnSteerRight})
    AddEventAlways(*b, callGo(this, &GameView::OnDownAlwaysInGameScene),
                   callGo(this, &GameView::OnUpAlwaysInGameScene));
  // RaceButtonsLive needs this as well as a visible panel, so a HUD shown before the binding does
  // not count as live.
  raceButtonsBound = true;
}

bool GameView::RaceButtonsLive() const {
  return raceButtonsBound && UIGameObject && UIGameObject->activeInHierarchy();
}

void GameView::ShowPanel() {
  Show();
  tx::clock().timeScale = 1.0f;
}

void GameView::ShowOrHideColorAAni(bool b) {
  for (const auto& glow : fullanis)
    if (glow) glow->StartShow(b);
}

void GameView::AddEventDown(const tx::Ref<tx::Button>& button, VoidDelegate onDown) {
  // Only onDown is replaced; a release handler bound earlier by AddEventAlways stays in place.
  if (EventTriggerListener* l = listenerOf(button, "AddEventDown")) l->onDown = std::move(onDown);
}

void GameView::AddEventAlways(const tx::Ref<tx::Button>& button, VoidDelegate onDown, VoidDelegate onUp) {
  if (EventTriggerListener* l = listenerOf(button, "AddEventAlways")) {
    l->onDown = std::move(onDown);
    l->onUp = std::move(onUp);
  }
}

void GameView::OnBtnPauseClick() {
  silenceScene(object().scene());
  tx::Ref<GameView> self(this);
  // The panels are swapped inside GamePause's callback, and the Ref covers a HUD destroyed before
  // it runs.
  GameManager::GamePause([self] {
    if (self) self->Hide();
    if (PauseView::Instance) PauseView::Instance->ShowPanel();
  });
}

void GameView::OnBtnCameraClick() {
  if (GameMgr::Instance) GameMgr::Instance->SetCamera();
}

void GameView::OnBtnControllClick() {
  if (GameMgr::Instance) GameMgr::Instance->SetControll();
}

void GameView::OnDownAlwaysInGameScene(tx::SceneObject* go) { BtnAlwaysInGameScene(go, true); }

void GameView::OnUpAlwaysInGameScene(tx::SceneObject* go) { BtnAlwaysInGameScene(go, false); }

void GameView::OnDownOnlyInGameScene(tx::SceneObject* go) {
  (void)go;  // every small-nitro button fires the same boost
  if (GameMgr::Instance && GameMgr::Instance->gameControll) GameMgr::Instance->gameControll->UseFullInGame();
}

void GameView::BtnAlwaysInGameScene(tx::SceneObject* go, bool b) {
  InputSystem* input = InputSystem::Instance.get();
  if (!go || !input) return;
  // Names outside this list are ignored. Each steering flag follows its own button: releasing
  // btnSteerRight sets right to false and leaves left as it is, so both can be held at once.
  const std::string& name = go->name;
  if (name == "btnSteerLeft") {
    input->left = b;
  } else if (name == "btnSteerRight") {
    input->right = b;
  } else if (name == "btnBrakeW" || name == "btnBrakeG" || name == "btnBrakeG2" || name == "btnBrakeA1" ||
             name == "btnBrakeA2") {
    // The race passes only the press state, while GuideHud's handlers pass canDift as well.
    input->Brake(b);
  }
}

void GameView::OnBtnScreenShot() {
  if (!JieTu) {
    tx::Log::warning("GameView.OnBtnScreenShot: no photo-mode template");
    return;
  }
  if (tx::Transform* ui = transform().parent()) ui->object().setActive(false);
  tx::clock().timeScale = 0.0f;
  // The photo panel is created under this transform and then moved to the scene root; left under
  // the UI that was just switched off, it would not show.
  tx::SceneObject* photo = tx::engine().instantiate(*JieTu, &transform());
  photo->transform().setParent(nullptr);
}
