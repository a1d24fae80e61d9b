#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace tx {
class Button;
}

// The consent dialog: asks players in the European Economic Area whether they accept personalised
// advertisements.
class ConsentUI : public tx::Component {
  TX_COMPONENT(ConsentUI)
 public:
  static inline tx::Ref<ConsentUI> consentUI;

  tx::Ref<tx::SceneObject> consentObj;  // the dialog
  tx::Ref<tx::SceneObject> closeObj;    // its close button
  // The dialog's buttons, bound to the four actions when the dialog is created.
  tx::Ref<tx::Button> btnNo;
  tx::Ref<tx::Button> btnYes;
  tx::Ref<tx::Button> btnClose;
  tx::Ref<tx::Button> btnAbout;

  void onCreate() override;

  void ShowConsent(bool bShow, bool bShowClose);
  // The player declines personalisation.
  void ConsentNo();
  // The player accepts personalisation.
  void ConsentYes();
  void ConsentClose();
  void ConsentAbout();
};
