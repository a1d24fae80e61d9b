/*
 * Switches a panel's widget root on and off and turns typed handlers into plain click listeners.
 * Each RegisterBtn overload first asks checkBinding, which logs and refuses a missing button or an
 * empty handler, and then appends a lambda. The lambda owns copies of the handler and its extra
 * arguments, so those values are fixed at registration. Objects and buttons are held through a Ref
 * instead and looked up at the click.
 */
#include "game/ui/PanelBase.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"

void PanelCore::Show() {
  if (!UIGameObject) {
    tx::Log::warning(std::string(typeName()) + ".Show: no UIGameObject on '" + object().name + "'");
    return;
  }
  UIGameObject->setActive(true);
}

void PanelCore::Hide() {
  if (!UIGameObject) {
    tx::Log::warning(std::string(typeName()) + ".Hide: no UIGameObject on '" + object().name + "'");
    return;
  }
  UIGameObject->setActive(false);
}

// The button is tested first because the second message reads its object's name. Being static, it
// cannot say which panel made the call.
bool PanelCore::checkBinding(const tx::Ref<tx::Button>& btn, bool hasHandler) {
  if (!btn) {
    tx::Log::error("RegisterBtn: the button is missing");
    return false;
  }
  if (!hasHandler) {
    tx::Log::error("RegisterBtn: no handler for button '" + btn->object().name + "'");
    return false;
  }
  return true;
}

void PanelCore::RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterGameObj registerFn, tx::SceneObject* go) {
  if (!checkBinding(btn, static_cast<bool>(registerFn))) return;
  // A Ref rather than the raw pointer, so an object destroyed before the click does not leave a
  // dangling pointer. The handler must accept null, both for that case and when `go` was null from
  // the start.
  tx::Ref<tx::SceneObject> bound(go);
  btn->onClick.addListener([registerFn, bound] { registerFn(bound.get()); });
}

void PanelCore::RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterNull registerFn) {
  if (!checkBinding(btn, static_cast<bool>(registerFn))) return;
  btn->onClick.addListener([registerFn] { registerFn(); });
}

void PanelCore::RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterName registerFn) {
  if (!checkBinding(btn, static_cast<bool>(registerFn))) return;
  tx::Ref<tx::Button> self = btn;
  btn->onClick.addListener([registerFn, self] {
    // The name is read through the button, so a button that is gone skips the handler altogether.
    if (self) registerFn(self->object().name);
  });
}

void PanelCore::RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterNum registerFn, int num) {
  if (!checkBinding(btn, static_cast<bool>(registerFn))) return;
  // The number is copied, so a loop that binds buttons with 0, 1 and 2 gives each its own value
  // even though the loop variable moves on.
  btn->onClick.addListener([registerFn, num] { registerFn(num); });
}

void PanelCore::RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterBool registerFn, bool b) {
  if (!checkBinding(btn, static_cast<bool>(registerFn))) return;
  btn->onClick.addListener([registerFn, b] { registerFn(b); });
}

void PanelCore::RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterButton registerFn) {
  if (!checkBinding(btn, static_cast<bool>(registerFn))) return;
  tx::Ref<tx::Button> self = btn;
  // Unlike the name overload, this one calls the handler even when the Ref is empty, so the
  // handler must check its pointer.
  btn->onClick.addListener([registerFn, self] { registerFn(self.get()); });
}

void PanelCore::RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterButtonInt registerFn, int i) {
  if (!checkBinding(btn, static_cast<bool>(registerFn))) return;
  tx::Ref<tx::Button> self = btn;
  btn->onClick.addListener([registerFn, self, i] { registerFn(self.get(), i); });
}

void PanelCore::RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterTwoBool reg, bool b1, bool b2) {
  if (!checkBinding(btn, static_cast<bool>(reg))) return;
  btn->onClick.addListener([reg, b1, b2] { reg(b1, b2); });
}

void PanelCore::RegisterBtn(const tx::Ref<tx::Button>& btn, RegisterButtonLanguage reg, LanguageType lt) {
  if (!checkBinding(btn, static_cast<bool>(reg))) return;
  btn->onClick.addListener([reg, lt] { reg(lt); });
}
