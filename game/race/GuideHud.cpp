/*
 * Rebinds the HUD's driving buttons from lesson to lesson and reports the awaited presses to
 * GuideView. The first steering and brake handlers set the input flags, tell GuideView and then
 * replace themselves with free-driving handlers. The drift handlers share canDift and
 * btnBrakeGDown with GuideView through the GameView, and the nitro handler counts in isDownNum.
 * Desktop keys call the same listener callbacks as touches, so a key meets whatever handler the
 * current lesson has bound.
 */
#include "game/race/GuideHud.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/KeyMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/common/GameMgr.h"
#include "game/race/GameControll.h"
#include "game/race/GameView.h"
#include "game/race/GuideView.h"
#include "game/race/InputSystem.h"
#include "game/ui/EventTriggerListener.h"

namespace {

bool isBrake(const std::string& name) {
  return name == "btnBrakeW" || name == "btnBrakeG" || name == "btnBrakeA1" || name == "btnBrakeA2";
}

void setTouchable(const tx::Ref<tx::Button>& button, bool on) {
  if (!button) return;
  if (auto* img = button->object().getComponent<tx::Image>()) img->raycastTarget = on;
}

GuideView* guide() { return GuideView::Instance.get(); }

}  // namespace

void GuideHud::onCreate() {
  Instance = this;
  if (!view) view = getComponent<GameView>();
}

void GuideHud::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GuideHud::onFrame() {
  InputSystem* input = InputSystem::Instance.get();
  // ReadKeys uses both pointers without a check of its own, so this test has to stay in front of
  // it.
  if (view && input && input->desktopKeys) ReadKeys();
}

void GuideHud::ReadKeys() {
  // arrowInput marks the button scheme: steering keys are relayed only there, and brake and nitro
  // go to the A1 buttons; otherwise the G buttons take them.
  const bool buttons = InputSystem::Instance->arrowInput;
  if (buttons) {
    relayKey(tx::keys::Left, view->btnSteerLeft, steerLeftKey, true);
    relayKey(tx::keys::Right, view->btnSteerRight, steerRightKey, true);
  }
  relayKey(tx::keys::Brake, buttons ? view->btnBrakeA1 : view->btnBrakeG, brakeKey, true);
  relayKey(tx::keys::NitroSmall, buttons ? view->btnFullA1 : view->btnFullG, nitroKey, false);
}

void GuideHud::relayKey(const char* key, const tx::Ref<tx::Button>& button, bool& held, bool withRelease) {
  if (!button) return;
  const tx::Input& in = tx::Input::get();
  tx::SceneObject& obj = button->object();
  EventTriggerListener* l = obj.getComponent<EventTriggerListener>();
  // A release always goes to the button the key pressed, even if the lesson has disabled it since.
  if (in.keyUp(key) && held) {
    held = false;
    if (withRelease && l && l->onUp) l->onUp(&obj);
  }
  // held blocks a second press before the release. A press on a hidden or disabled button leaves
  // held false, so its key-up is dropped too. With the release handled first, a held key that goes
  // up and down again within one frame gives both events.
  if (!in.keyDown(key) || held || !obj.activeInHierarchy() || !Enabled(button)) return;
  held = true;
  if (l && l->onDown) l->onDown(&obj);
}

void GuideHud::Enable(const tx::Ref<tx::Button>& button) {
  if (!button) return;
  button->setInteractable(true);
  setTouchable(button, true);
}

void GuideHud::Disable(const tx::Ref<tx::Button>& button) {
  if (!button) return;
  button->setInteractable(false);
  setTouchable(button, false);
}

bool GuideHud::Enabled(const tx::Ref<tx::Button>& button) {
  if (!button || !button->interactable()) return false;
  auto* img = button->object().getComponent<tx::Image>();
  // A button without an Image counts as disabled, even after Enable.
  return img && img->raycastTarget;
}

void GuideHud::bindAlways(const tx::Ref<tx::Button>& button, Handler down, Handler up) {
  tx::Ref<GuideHud> self(this);
  // AddEventAlways overwrites both callbacks, so a new lesson takes the button away from the
  // previous one.
  GameView::AddEventAlways(
      button,
      [self, down](tx::SceneObject* go) {
        if (self) (self.get()->*down)(go);
      },
      [self, up](tx::SceneObject* go) {
        if (self) (self.get()->*up)(go);
      });
}

void GuideHud::bindFree(const tx::Ref<tx::Button>& button) {
  tx::Ref<GuideHud> self(this);
  tx::Ref<GameView> hud = view;
  GameView::AddEventAlways(
      button,
      [self](tx::SceneObject* go) {
        if (self) self->OnDownAlwaysInGuideScene(go);
      },
      [hud](tx::SceneObject* go) {
        if (hud) hud->OnUpAlwaysInGameScene(go);
      });
}

// ---- binding ----

void GuideHud::InitInGuideScene() {
  if (!view) {
    tx::Log::error("GuideHud: no HUD to teach on");
    return;
  }
  AddEventForBrakeFristInGuideScene();
  GameView& v = *view;
  // The brake handlers are bound but out of reach: Enabled also wants a touchable picture, so
  // neither a finger nor a key gets through until Enable is called.
  for (const auto* b : {&v.btnSteerLeft, &v.btnSteerRight, &v.btnBrakeG, &v.btnBrakeA1, &v.btnBrakeA2,
                        &v.btnFullG, &v.btnFullA1, &v.btnFullA2})
    setTouchable(*b, false);
}

void GuideHud::AddEventForBrakeFristInGuideScene() {
  if (!view) return;
  bindAlways(view->btnBrakeA1, &GuideHud::BtnBrakeFristDown, &GuideHud::BtnBrakeFristUp);
  bindAlways(view->btnBrakeG, &GuideHud::BtnBrakeFristDown, &GuideHud::BtnBrakeFristUp);
}

void GuideHud::AddEventForSteerFristInGuideScene() {
  if (!view) return;
  bindAlways(view->btnSteerLeft, &GuideHud::BtnSteerFristDown, &GuideHud::BtnSteerFristUp);
  bindAlways(view->btnSteerRight, &GuideHud::BtnSteerFristDown, &GuideHud::BtnSteerFristUp);
}

void GuideHud::AddEventForSteerSecondInGuideScene() {
  if (!view) return;
  // btnSteerRight is not rebound: the drift is taught with the left button, and the right one
  // keeps its earlier handlers.
  bindAlways(view->btnSteerLeft, &GuideHud::BtnSteerSecondDown, &GuideHud::BtnSteerSecondUp);
  bindAlways(view->btnBrakeG, &GuideHud::BtnBrakeSecondDown, &GuideHud::BtnBrakeSceondUp);
  bindAlways(view->btnBrakeA1, &GuideHud::BtnBrakeSecondDown, &GuideHud::BtnBrakeSceondUp);
}

void GuideHud::InitFullGuideScene() {
  if (!view) return;
  tx::Ref<GuideHud> self(this);
  for (const auto* b : {&view->btnFullG, &view->btnFullA1, &view->btnFullA2})
    GameView::AddEventDown(*b, [self](tx::SceneObject* go) {
      if (self) self->OnDownOnlyInGuideScene(go);
    });
  Enable(view->btnFullG);
  Enable(view->btnFullA1);
}

// ---- presses ----

void GuideHud::BtnAlwaysInGuideScene(tx::SceneObject* go, bool b) {
  InputSystem* input = InputSystem::Instance.get();
  if (!go || !input || !view) return;
  if (!b) {
    view->BtnAlwaysInGameScene(go, false);
    return;
  }
  const std::string& name = go->name;
  if (name == "btnSteerLeft")
    input->left = true;
  else if (name == "btnSteerRight")
    input->right = true;
  else if (isBrake(name))
    input->Brake(true, view->canDift);
}

void GuideHud::BtnSteerInGuideSceneFrist(tx::SceneObject* go, bool b) {
  InputSystem* input = InputSystem::Instance.get();
  if (!go || !view) return;
  if (input) {
    if (go->name == "btnSteerLeft") input->left = b;
    if (go->name == "btnSteerRight") input->right = b;
  }
  // The first press ends the lesson, and both buttons go over to free driving. Pressing
  // btnSteerRight sets right to true above; after the rebinding its own release goes to GameView,
  // which sets right to false.
  if (!b) return;
  if (GuideView* g = guide()) g->OnBtnStreeClick();
  bindFree(view->btnSteerLeft);
  bindFree(view->btnSteerRight);
}

void GuideHud::BtnBrakeInGuideSceneFrist(tx::SceneObject* go, bool b) {
  InputSystem* input = InputSystem::Instance.get();
  if (!go || !view || !isBrake(go->name)) return;
  if (input) input->Brake(b, view->canDift);
  if (!b) return;
  // This call disables the brake while it is still held. relayKey's release branch does not ask
  // Enabled, so a key's release still gets through.
  if (GuideView* g = guide()) g->OnBtnBrakeClick();
  bindFree(view->btnBrakeG);
  bindFree(view->btnBrakeA1);
}

void GuideHud::BtnSteerInGuideSceneSecond(tx::SceneObject* go, bool b) {
  InputSystem* input = InputSystem::Instance.get();
  if (!go || !view || go->name != "btnSteerLeft") return;
  if (input) input->left = b;
  // The brake handler reads this, so with buttons the lesson accepts a brake only while left is
  // held.
  view->canDift = b;
}

void GuideHud::BtnBrakeInGuideSceneSecond(tx::SceneObject* go, bool b) {
  InputSystem* input = InputSystem::Instance.get();
  if (!go || !view) return;
  if (go->name == "btnBrakeG") {
    if (input) input->Brake(b, view->canDift);
    // Tracked for the tilt scheme's brake alone, because GuideView's tilt check polls it.
    view->btnBrakeGDown = b;
  } else if (go->name == "btnBrakeA1") {
    if (input) input->Brake(b, view->canDift);
  } else {
    return;
  }
  // The order matters: left held and then btnBrakeA1 pressed finds canDift true and finishes the
  // lesson. Brake first finds it false and returns, so the brake has to be pressed again after
  // steering.
  if (!(view->canDift && b)) return;
  if (GuideView* g = guide()) g->HintOver();
  // The drift handlers no longer run after this, so canDift stays true and later brake presses
  // still pass it on.
  for (const auto* button : {&view->btnSteerRight, &view->btnSteerLeft, &view->btnBrakeG, &view->btnBrakeA1})
    bindFree(*button);
}

void GuideHud::OnDownOnlyInGuideScene(tx::SceneObject* go) {
  (void)go;  // every nitro button counts the same
  if (!view) return;
  ++view->isDownNum;
  // The lesson shows the buttons; it spends no nitro.
  if (GameMgr::Instance && GameMgr::Instance->gameControll) GameMgr::Instance->gameControll->UseFullInGuide();
  GuideView* g = guide();
  if (!g) return;
  // Presses from the third on are counted but tell GuideView nothing.
  if (view->isDownNum == 1)
    g->OnFullClickOnce();
  else if (view->isDownNum == 2)
    g->OnFullClickTwice();
}
