/*
 * Turns the dialog's buttons into a stored consent choice: no and yes save it through ConsentAdmob
 * and hide the dialog, while close only hides it.
 */
#include "game/shell/ConsentUI.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/shell/ConsentAdmob.h"

void ConsentUI::onCreate() {
  consentUI = this;
  tx::Ref<ConsentUI> self(this);
  // Unset buttons are skipped, and the listener tests self because a button may outlive this
  // component.
  auto bind = [&](const tx::Ref<tx::Button>& button, void (ConsentUI::*handler)()) {
    if (button) button->onClick.addListener([self, handler] {
      if (self) (self.get()->*handler)();
    });
  };
  bind(btnNo, &ConsentUI::ConsentNo);
  bind(btnYes, &ConsentUI::ConsentYes);
  bind(btnClose, &ConsentUI::ConsentClose);
  bind(btnAbout, &ConsentUI::ConsentAbout);
}

void ConsentUI::ShowConsent(bool bShow, bool bShowClose) {
  if (!consentObj) {
    tx::Log::warning("consent dialog has no dialog object");
    return;
  }
  consentObj->setActive(bShow);
  if (bShow && closeObj) closeObj->setActive(bShowClose);
}

void ConsentUI::ConsentNo() {
  // The flag has the opposite sense of the question, so no stores true.
  ConsentAdmob::setIsShowNonPersonalizedAdRequests(true);
  ShowConsent(false, false);
}

void ConsentUI::ConsentYes() {
  ConsentAdmob::setIsShowNonPersonalizedAdRequests(false);
  ShowConsent(false, false);
}

// Saves nothing, so a missing choice stays missing and ConsentAdmob can ask again.
void ConsentUI::ConsentClose() { ShowConsent(false, false); }

void ConsentUI::ConsentAbout() {}
