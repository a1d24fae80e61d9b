/*
 * Runs the tutorial's lessons: the choice of controls, steering, braking, drifting and nitro. A
 * hint stops the clock and shows a message, and the input it waits for starts the clock again.
 * Button presses come back through GuideHud, while tilting is polled by guideAction, which Step
 * runs once a frame. The chosen scheme decides which texts and buttons a lesson uses, so the
 * choice has to come before the lessons.
 */
#include "game/race/GuideView.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/TimeWJ.h"
#include "game/data/SetManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameView.h"
#include "game/race/GuideHud.h"
#include "game/race/InputSystem.h"
#include "game/shell/GameContext.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

namespace {

// The instructions as the tutorial shows them in English.
struct Instruction {
  TextTag tag;
  const char* english;
};
constexpr Instruction kInstructions[] = {
    {TextTag::Guide_Tilt_to_steer, "Tilt device to control direction"},
    {TextTag::Guide_Tap_to_steer, "Top to control direction"},
    {TextTag::Guide_Tap_to_brake, "Tap to brake or reserver"},
    {TextTag::Guide_Drift_with_buttons, "Hold steering wheel and brake gently to complete drift"},
    {TextTag::Guide_Drift_with_tilt, "Tilt device and brake gently to complete drift"},
    {TextTag::Guide_Tap_for_nitro, "Tap to use Nitro sprint"},
    {TextTag::Guide_Tap_again, "Tap again to use"},
};

void stopClock() { tx::clock().timeScale = 0.0f; }
void runClock() { tx::clock().timeScale = 1.0f; }

GameView* hudView() { return GameView::Instance.get(); }

// The steering a tilt lesson watches: the car's. Under --autopilot the car's steering is its driver's,
// so the lesson watches the player's tilt as the input reads it.
float steerInput() {
  InputSystem* input = InputSystem::Instance.get();
  if (!input) return 0.0f;
  if (GameContext::gameContext && GameContext::gameContext->gameConfig.autopilot)
    return input->accelInput ? tx::Input::get().acceleration.x * input->accelSmooth : 0.0f;
  Zelk_CarControllerV3* car = input->carController.get();
  // With no car this reads 0, so a tilt lesson does not advance.
  return car ? car->steerInput : 0.0f;
}

const tx::Transform* at(const tx::Ref<tx::Button>& button) { return button ? &button->transform() : nullptr; }

}  // namespace

// The language table wins, then the English list; a tag found in neither shows its own name.
std::string GuideView::Text(TextTag tag) {
  if (auto text = TextLuangerManager::GetStringByTag(tag)) return *text;
  for (const Instruction& i : kInstructions)
    if (i.tag == tag) return i.english;
  return textTagName(tag);
}

GuideHud* GuideView::hud() const { return GuideHud::Instance.get(); }

void GuideView::onCreate() {
  PanelBase<GuideView>::onCreate();
  tx::Scene* scene = object().scene();
  // Outside the tutorial scene the widgets are destroyed and live is not set, which makes
  // onDestroy leave the scene link alone.
  if (!scene || scene->name() != kGuideScene) {
    if (UIGameObject) tx::engine().destroy(UIGameObject.get());
    return;
  }
  live = true;
  GuideLinks::set(*scene, this);
  tx::Ref<GuideView> self(this);
  RegisterBtn(btnG, RegisterNull([self] {
                if (self) self->OnBtnGClick();
              }));
  RegisterBtn(btnA, RegisterNull([self] {
                if (self) self->OnBtnAClick();
              }));
}

void GuideView::onDestroy() {
  if (!live) return;
  // Cleared only while it still points here, so another panel's link survives.
  if (tx::Scene* scene = object().scene(); scene && GuideLinks::of(object()) == this)
    GuideLinks::set(*scene, nullptr);
}

// The tilt lessons time a hold while the clock stands at 0, so they are fed real time; scaled time
// would never add up.
void GuideView::onFrame() { Step(TimeWJ::RealDeltaTime()); }

void GuideView::Step(float delta) {
  frameDelta = delta;
  // A copy: the check may clear or replace itself.
  if (std::function<void()> action = guideAction) action();
}

// ---- the scheme choice and the steering lesson ----

void GuideView::ShowSelectControll() {
  Show();
  if (imgSelectControll) imgSelectControll->setActive(true);
  hideMessage();
  handsOff();
  stopClock();
}

void GuideView::OnBtnGClick() {
  scheme = 0;
  // The choice goes to the settings and the live input before the lesson starts, since the lesson
  // branches on the scheme.
  if (SetManager::Instance) SetManager::Instance->SetControlType(0);
  if (InputSystem::Instance) InputSystem::Instance->SwitchController(0);
  if (imgSelectControll) imgSelectControll->setActive(false);
  if (GameView* v = hudView()) v->ShowPanel();
  runClock();
  startRoutine(StartSteerLesson(), "StartSteerLesson");
}

void GuideView::OnBtnAClick() {
  scheme = 1;
  if (SetManager::Instance) SetManager::Instance->SetControlType(1);
  if (InputSystem::Instance) InputSystem::Instance->SwitchController(1);
  if (imgSelectControll) imgSelectControll->setActive(false);
  if (GameView* v = hudView()) v->ShowPanel();
  runClock();
  startRoutine(StartSteerLesson(), "StartSteerLesson");
}

tx::Routine GuideView::StartSteerLesson() {
  // The steering and brake buttons are off during the two-second wait, so they do nothing before
  // the lesson asks for them.
  ForbiddenBtn();
  co_await tx::seconds(2.0f);
  stopClock();
  if (!buttons()) {
    ShowMessage(Text(TextTag::Guide_Tilt_to_steer));
    t = 0;
    // Tilting sends no button event, so this lesson is polled from Step; the button lesson below
    // ends through GuideHud's press handler.
    guideAction = [this] { CheckInputSteer(); };
    co_return;
  }
  ShowMessage(Text(TextTag::Guide_Tap_to_steer));
  GameView* v = hudView();
  if (!v) co_return;
  SetImgHandRight(true, at(v->btnSteerRight));
  SetImgHandLeft(true, at(v->btnSteerLeft));
  GuideHud::Enable(v->btnSteerLeft);
  GuideHud::Enable(v->btnSteerRight);
  if (GuideHud* h = hud()) h->AddEventForSteerFristInGuideScene();
}

void GuideView::CheckInputSteer() {
  // Tilt to either side counts, and t is not reset when the device levels out, so short tilts add
  // up. After half of kHoldSeconds a pause loses nothing, and slightly more than the other half
  // ends the lesson.
  if (std::fabs(steerInput()) > kSteerThreshold) t += frameDelta;
  if (t > kHoldSeconds) {
    runClock();
    hideMessage();
    guideAction = nullptr;
    t = 0;
  }
}

void GuideView::OnBtnStreeClick() {
  ForbiddenBtn();
  runClock();
  if (GameView* v = hudView()) {
    // ForbiddenBtn has just switched off all four, so the net result is steering on and brakes
    // off.
    GuideHud::Enable(v->btnSteerLeft);
    GuideHud::Enable(v->btnSteerRight);
  }
  handsOff();
  hideMessage();
}

void GuideView::ForbiddenBtn() {
  GameView* v = hudView();
  if (!v) return;
  for (const auto* b : {&v->btnBrakeG, &v->btnBrakeA1, &v->btnSteerLeft, &v->btnSteerRight})
    GuideHud::Disable(*b);
}

// ---- the brake lesson ----

void GuideView::ShowHintForBtnBrake() {
  ForbiddenBtn();
  ShowMessage(Text(TextTag::Guide_Tap_to_brake));
  stopClock();
  GameView* v = hudView();
  if (!v) return;
  const tx::Ref<tx::Button>& brake = buttons() ? v->btnBrakeA1 : v->btnBrakeG;
  SetImgHandRight(true, at(brake));
  // Of the four buttons ForbiddenBtn turned off, only this one comes back, and its press leads to
  // OnBtnBrakeClick, which restarts the clock.
  GuideHud::Enable(brake);
}

void GuideView::OnBtnBrakeClick() {
  runClock();
  hideMessage();
  handsOff();
  GameView* v = hudView();
  if (!v) return;
  if (buttons()) {
    GuideHud::Enable(v->btnSteerLeft);
    GuideHud::Enable(v->btnSteerRight);
  }
  // The brake goes off again until the drift lesson enables it.
  GuideHud::Disable(buttons() ? v->btnBrakeA1 : v->btnBrakeG);
}

// ---- the drift lesson ----

void GuideView::ShowHintForDift() {
  stopClock();
  GameView* v = hudView();
  if (buttons()) {
    ShowMessage(Text(TextTag::Guide_Drift_with_buttons));
    if (v) {
      GuideHud::Enable(v->btnSteerLeft);
      GuideHud::Enable(v->btnBrakeA1);
      SetImgHandRight(true, at(v->btnSteerLeft));
      SetImgHandLeft(true, at(v->btnBrakeA1));
    }
  } else {
    ShowMessage(Text(TextTag::Guide_Drift_with_tilt));
    if (v) {
      GuideHud::Enable(v->btnBrakeG);
      SetImgHandLeft(true, at(v->btnBrakeG));
    }
    isSet = false;
    t = 0;
    // With buttons, GuideHud sets canDift from the steering press; with tilt there is no press, so
    // the check has to set it.
    guideAction = [this] { CheckInputSteerDift(); };
  }
  if (GuideHud* h = hud()) h->AddEventForSteerSecondInGuideScene();
}

void GuideView::CheckInputSteerDift() {
  if (std::fabs(steerInput()) <= kSteerThreshold) return;
  GameView* v = hudView();
  // Done once, on the first frame past the threshold; until canDift is set, GuideHud does not take
  // a brake press as a drift.
  if (!isSet) {
    if (v) v->canDift = true;
    stopClock();
    isSet = true;
  }
  if (v && v->btnBrakeGDown) {
    stopClock();
    // Only frames with the tilt past the threshold and the brake flag set are counted, and
    // levelling out keeps the sum. Once it exceeds kHoldSeconds the check removes itself.
    t += frameDelta;
    if (t > kHoldSeconds) {
      runClock();
      guideAction = nullptr;
    }
  }
}

void GuideView::HintOver() {
  runClock();
  // This hides the whole panel, not just the message, so the next hint has to call Show.
  Hide();
  GameView* v = hudView();
  if (!v) return;
  if (buttons()) {
    GuideHud::Enable(v->btnBrakeA1);
    GuideHud::Enable(v->btnSteerLeft);
    GuideHud::Enable(v->btnSteerRight);
  } else {
    GuideHud::Enable(v->btnBrakeG);
  }
}

// ---- the nitro lesson ----

void GuideView::ShowHintForBtnFull() {
  Show();
  if (imgSelectControll) imgSelectControll->setActive(false);
  stopClock();
  ShowMessage(Text(TextTag::Guide_Tap_for_nitro));
  GameView* v = hudView();
  if (!v) return;
  // The nitro buttons are enabled in GuideHud::InitFullGuideScene; this hint only points at one.
  SetImgHandRight(true, at(buttons() ? v->btnFullA1 : v->btnFullG));
  if (buttons()) {
    // Steering stays off through both nitro presses; OnFullClickTwice gives it back.
    GuideHud::Disable(v->btnSteerLeft);
    GuideHud::Disable(v->btnSteerRight);
  }
}

void GuideView::OnFullClickOnce() {
  runClock();
  hideMessage();
  handsOff();
  startRoutine(TapAgain(), "TapAgain");
}

tx::Routine GuideView::TapAgain() {
  co_await tx::seconds(0.8f);
  stopClock();
  ShowMessage(Text(TextTag::Guide_Tap_again));
  GameView* v = hudView();
  if (!v) co_return;
  SetImgHandRight(true, at(buttons() ? v->btnFullA1 : v->btnFullG));
  if (buttons()) {
    GuideHud::Disable(v->btnSteerLeft);
    GuideHud::Disable(v->btnSteerRight);
  }
}

void GuideView::OnFullClickTwice() {
  // The second press may come before TapAgain's 0.8 seconds are up. With presses at 0 and 0.5, the
  // routine would still freeze the clock at 0.8, and no later nitro press reports here to start it
  // again.
  stopRoutine("TapAgain");
  runClock();
  hideMessage();
  handsOff();
  ForbiddenBtn();
  GameView* v = hudView();
  if (!v) return;
  // The lessons are over: the scheme's brake comes back with the steering, so the lap ends in control.
  GuideHud::Enable(buttons() ? v->btnBrakeA1 : v->btnBrakeG);
  if (buttons()) {
    GuideHud::Enable(v->btnSteerLeft);
    GuideHud::Enable(v->btnSteerRight);
  }
}

// ---- message and hands ----

void GuideView::ShowMessage(const std::string& message) {
  Show();
  if (!txtDes) return;
  txtDes->setText(message);
  // The parent is switched so that the text's box comes and goes with it; a text without a parent
  // is switched itself.
  if (tx::Transform* box = txtDes->transform().parent())
    box->object().setActive(true);
  else
    txtDes->object().setActive(true);
}

void GuideView::hideMessage() {
  if (!txtDes) return;
  if (tx::Transform* box = txtDes->transform().parent())
    box->object().setActive(false);
  else
    txtDes->object().setActive(false);
}

void GuideView::SetImgHandRight(bool state, const tx::Transform* tran) { setHand(imgHandRight, state, tran); }

void GuideView::SetImgHandLeft(bool state, const tx::Transform* tran) { setHand(imgHandLeft, state, tran); }

void GuideView::setHand(const tx::Ref<tx::Image>& hand, bool state, const tx::Transform* tran) {
  if (!hand) return;
  // at() gives null for a missing button, so the hand is hidden instead of staying at its last
  // target.
  if (!state || !tran) {
    hand->object().setActive(false);
    return;
  }
  // The position is copied once, before the hand appears; it does not follow a button that moves
  // later.
  hand->transform().setPosition(tran->position());
  hand->object().setActive(true);
}

void GuideView::handsOff() {
  SetImgHandRight(false, nullptr);
  SetImgHandLeft(false, nullptr);
}
