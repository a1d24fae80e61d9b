#pragma once
#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "game/data/TextTag.h"
#include "game/ui/PanelBase.h"
#include "game/vehicles/GuideTriggers.h"

namespace tx {
class Button;
class Image;
class Text;
class Transform;
}  // namespace tx
class GuideHud;

// The tutorial panel of the race scene "Guide": the choice of control scheme, then one lesson at a
// time (steering, braking, drifting, nitro), each a one-line instruction with hands pointing at the
// button to press while the game's clock stands still, until the player does what it asks. The
// track's markers start the brake, drift and nitro lessons through GuideLinks. In any other scene
// the panel removes its widgets and does nothing.
class GuideView : public PanelBase<GuideView>, public GuideLinks {
  TX_COMPONENT(GuideView)
 public:
  // The only scene the tutorial runs in.
  static constexpr const char* kGuideScene = "Guide";
  // Real seconds of steering that end a tilt lesson, and the tilt that counts as steering.
  static constexpr float kHoldSeconds = 0.5f;
  static constexpr float kSteerThreshold = 0.05f;

  std::function<void()> guideAction;  // run every frame while set
  tx::Ref<tx::Button> btnG, btnA;     // tilt steering (0), button steering (1)
  tx::Ref<tx::SceneObject> imgSelectControll;
  tx::Ref<tx::Image> imgHandRight, imgHandLeft;
  tx::Ref<tx::Text> txtDes;  // shown with its parent box
  bool isSet = false;        // the drift lesson has seen steering
  float t = 0;               // real seconds of the checks

  void onCreate() override;
  void onDestroy() override;
  void onFrame() override;

  void ShowSelectControll();
  void OnBtnGClick();
  void OnBtnAClick();
  void ShowMessage(const std::string& message);
  void SetImgHandRight(bool state, const tx::Transform* tran);
  void SetImgHandLeft(bool state, const tx::Transform* tran);
  void ForbiddenBtn();
  void OnBtnStreeClick();
  void ShowHintForBtnBrake() override;
  void ShowHintForDift() override;
  void OnBtnBrakeClick();
  void HintOver();
  void CheckInputSteer();
  void CheckInputSteerDift();
  void ShowHintForBtnFull();
  void OnFullClickOnce();
  void OnFullClickTwice();

  // One frame of the checks with `delta` real seconds (onFrame passes the frame's real time).
  void Step(float delta);
  // The scheme chosen on the first page: 0 tilt, 1 buttons.
  int Scheme() const { return scheme; }
  // An instruction in the player's language (English while the texts are missing).
  static std::string Text(TextTag tag);

 private:
  bool buttons() const { return scheme == 1; }
  void hideMessage();
  void handsOff();
  void setHand(const tx::Ref<tx::Image>& hand, bool state, const tx::Transform* tran);
  // The HUD's tutorial handlers; none (logged once by the caller) outside the tutorial scene.
  GuideHud* hud() const;
  tx::Routine StartSteerLesson();
  tx::Routine TapAgain();

  int scheme = 0;
  float frameDelta = 0;  // real seconds of the frame being checked
  bool live = false;     // in the tutorial scene
};
