#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Button;
class SceneObject;
}  // namespace tx
class GameView;

// The race HUD's tutorial handlers: the tutorial scene puts this on the HUD's object, next to its
// GameView, whose buttons and tutorial state (canDift, btnBrakeGDown, isDownNum) it works on. Each
// lesson rebinds the press and release of the buttons it teaches; a lesson's button is enabled only
// while the lesson wants it pressed. "Disable" means not interactable and its picture ignores
// touches, "enable" the reverse. The desktop's game keys press the lesson's buttons too (the
// steering keys the steering buttons of the button scheme, the brake and nitro keys the scheme's
// brake and nitro button), each only while that button is on screen and enabled, so a mouse and a
// keyboard can do what a lesson wants of two thumbs.
class GuideHud : public tx::Component {
  TX_COMPONENT(GuideHud)
 public:
  static inline tx::Ref<GuideHud> Instance;

  tx::Ref<GameView> view;  // the HUD on the same object

  void onCreate() override;
  void onDestroy() override;
  void onFrame() override;

  // --- binding, as the lessons come ---
  // Brake buttons to the first brake lesson; every driving button's picture ignores touches.
  void InitInGuideScene();
  void AddEventForBrakeFristInGuideScene();
  void AddEventForSteerFristInGuideScene();
  void AddEventForSteerSecondInGuideScene();
  // The nitro lesson: the three nitro buttons count presses and fire nothing.
  void InitFullGuideScene();

  // --- presses (b: true for the press, false for the release) ---
  void BtnAlwaysInGuideScene(tx::SceneObject* go, bool b);
  void BtnSteerInGuideSceneFrist(tx::SceneObject* go, bool b);
  void BtnBrakeInGuideSceneFrist(tx::SceneObject* go, bool b);
  void BtnSteerInGuideSceneSecond(tx::SceneObject* go, bool b);
  void BtnBrakeInGuideSceneSecond(tx::SceneObject* go, bool b);
  void OnDownOnlyInGuideScene(tx::SceneObject* go);

  void OnDownAlwaysInGuideScene(tx::SceneObject* go) { BtnAlwaysInGuideScene(go, true); }
  void BtnSteerFristDown(tx::SceneObject* go) { BtnSteerInGuideSceneFrist(go, true); }
  void BtnSteerFristUp(tx::SceneObject* go) { BtnSteerInGuideSceneFrist(go, false); }
  void BtnBrakeFristDown(tx::SceneObject* go) { BtnBrakeInGuideSceneFrist(go, true); }
  void BtnBrakeFristUp(tx::SceneObject* go) { BtnBrakeInGuideSceneFrist(go, false); }
  void BtnSteerSecondDown(tx::SceneObject* go) { BtnSteerInGuideSceneSecond(go, true); }
  void BtnSteerSecondUp(tx::SceneObject* go) { BtnSteerInGuideSceneSecond(go, false); }
  void BtnBrakeSecondDown(tx::SceneObject* go) { BtnBrakeInGuideSceneSecond(go, true); }
  void BtnBrakeSceondUp(tx::SceneObject* go) { BtnBrakeInGuideSceneSecond(go, false); }

  // --- the buttons' state ---
  static void Enable(const tx::Ref<tx::Button>& button);
  static void Disable(const tx::Ref<tx::Button>& button);
  // A button the player can press now: interactable and its picture takes touches.
  static bool Enabled(const tx::Ref<tx::Button>& button);

 private:
  // The game keys as presses and releases of the buttons they stand for.
  void ReadKeys();
  void relayKey(const char* key, const tx::Ref<tx::Button>& button, bool& held, bool withRelease);

  bool steerLeftKey = false, steerRightKey = false, brakeKey = false,
       nitroKey = false;  // pressed through a key
  using Handler = void (GuideHud::*)(tx::SceneObject*);
  void bindAlways(const tx::Ref<tx::Button>& button, Handler down, Handler up);
  // Free driving: press through the tutorial's own handler, release through the race's.
  void bindFree(const tx::Ref<tx::Button>& button);
};
