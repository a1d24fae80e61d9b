/*
 * Builds the scene objects for Android messages, advertising consent and notices. The three
 * builders share no state, so a scene can take just the ones it needs. What ties them together is
 * the canvas order: consent at 100 draws over messages at 90.
 */
#include "content/scenes/Scenes.h"

#include "content/ui/MessageWindowView.h"
#include "content/ui/Widgets.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/shell/ConsentAdmob.h"
#include "game/shell/ConsentUI.h"
#include "game/shell/ReciveAndroidMsgUtil.h"
#include "game/shell/SendMsgAndroidUtil.h"

void buildPlatformObjects(tx::Scene& scene) {
  // The object takes its name from the receiver class, so the two cannot drift apart.
  scene.createObject(ReciveAndroidMsgUtil::ObjectName)->addComponent<ReciveAndroidMsgUtil>();
  scene.createObject("AndroidMsgSender")->addComponent<SendMsgAndroidUtil>();
}

void buildConsent(tx::Scene& scene) {
  // The dialog sits on its own canvas above every screen; it starts hidden.
  tx::SceneObject* canvas = widgets::canvas(scene, "ConsentCanvas", 100);
  // Sits on the canvas rather than on the dialog, so hiding the dialog leaves this component's own
  // object active.
  auto* ui = canvas->addComponent<ConsentUI>();
  tx::SceneObject* dialog = widgets::panel(*canvas, "ConsentDialog", {0, 0, 0, 0.72f});
  tx::Image* frame = widgets::image(*dialog, "Frame", {560, 330}, {0, 0}, {0.13f, 0.15f, 0.2f, 1});
  tx::SceneObject& f = frame->object();
  widgets::text(f, "Title", "Your privacy", 28, {500, 44}, {0, 125});
  widgets::text(f, "Body",
                "Tarvix is free thanks to advertising. May our partners use your data to show you ads that suit "
                "you? You can change your choice at any time from the settings.",
                18, {500, 130}, {0, 30}, {0.85f, 0.88f, 0.92f, 1});
  // Both answers are 230 wide and centred 250 apart, which leaves a gap of 20 between them.
  ui->btnYes = widgets::button(f, "btnYes", "Yes, personalise", {230, 56}, {-125, -90}, {0.16f, 0.62f, 0.34f, 1});
  ui->btnNo = widgets::button(f, "btnNo", "No, thanks", {230, 56}, {125, -90}, {0.42f, 0.45f, 0.5f, 1});
  ui->btnAbout = widgets::button(f, "btnAbout", "Learn more", {160, 36}, {0, -140}, {0, 0, 0, 0});
  tx::Button* close = widgets::button(f, "btnClose", "X", {44, 44}, {255, 140}, {0.7f, 0.15f, 0.15f, 1});
  ui->btnClose = close;
  // The full panel is handed over, so switching it takes the frame, texts and buttons along.
  ui->consentObj = dialog;
  ui->closeObj = &close->object();
  dialog->setActive(false);

  scene.createObject("Consent")->addComponent<ConsentAdmob>();
}

void buildMessageLayer(tx::Scene& scene) {
  // Notices and dialogs lie over every screen of the scene, below the consent dialog.
  buildMessageWindow(*widgets::canvas(scene, "MessageCanvas", 90));
}
