#include "content/ui/MessageWindowView.h"

#include "content/ui/Widgets.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/data/TextLuangerManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/SaveWarning.h"

namespace {

const tx::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
const tx::Color kBox{0.11f, 0.13f, 0.18f, 0.97f};
const tx::Color kFrame{0.93f, 0.66f, 0.13f, 1.0f};
const tx::Color kConfirm{0.18f, 0.62f, 0.27f, 1.0f};
const tx::Color kCancel{0.62f, 0.2f, 0.2f, 1.0f};

// A button whose label follows the chosen language.
tx::Button* labelledButton(tx::SceneObject& parent, const std::string& name, TextTag tag, const std::string& english,
                           tx::Vec2 size, tx::Vec2 pos, tx::Color color) {
  tx::Button* b = widgets::button(parent, name, english, size, pos, color);
  if (tx::SceneObject* label = b->object().find("Text")) label->addComponent<UIWjTextTag>()->textTag = tag;
  return b;
}

// A framed box: a thin coloured frame with the body inside it.
tx::SceneObject* box(tx::SceneObject& parent, const std::string& name, tx::Vec2 size) {
  tx::Image* frame = widgets::image(parent, name, size + tx::Vec2{6, 6}, {}, kFrame);
  widgets::image(frame->object(), "Body", size, {}, kBox);
  return &frame->object();
}

}  // namespace

tx::SceneObject* buildMessageWindow(tx::SceneObject& canvas) {
  tx::SceneObject* root = canvas.createChild("MessageWindow");
  widgets::fill(*root);
  auto* window = root->addComponent<MessageWindow>();

  // Dialog: a question with confirm and cancel.
  tx::SceneObject* dialog = widgets::panel(*root, "TanKuang", kDim);
  tx::SceneObject* dialogBox = box(*dialog, "Box", {520, 280});
  window->tanchang = dialog;
  window->txtMessageTanKuang =
      widgets::text(*dialogBox, "txtMessageTanKuang", "", 26, {470, 150}, {0, 40}, tx::Color::white());
  window->btnBuy = labelledButton(*dialogBox, "btnBuy", TextTag::OK, "OK", {190, 62}, {-115, -88}, kConfirm);
  window->btnCanel =
      labelledButton(*dialogBox, "btnCanel", TextTag::Cancel, "Cancel", {190, 62}, {115, -88}, kCancel);

  // Gift: a picture with its amount and a close button.
  tx::SceneObject* props = widgets::panel(*root, "Props", kDim);
  tx::SceneObject* giftBox = box(*props, "Box", {420, 320});
  window->Props = props;
  tx::Image* shine = widgets::image(*giftBox, "Shine", {230, 230}, {0, 40}, {1.0f, 0.85f, 0.35f, 0.25f});
  shine->raycastTarget = false;
  window->gift = widgets::image(*giftBox, "gift", {170, 170}, {0, 40});
  window->gift->preserveAspect = true;
  window->gift->raycastTarget = false;
  window->giftnum = widgets::text(*giftBox, "giftnum", "", 34, {380, 60}, {0, -95}, {1.0f, 0.86f, 0.3f, 1.0f});
  window->btnClose = widgets::button(*giftBox, "btnClose", "X", {56, 56}, {178, 128}, kCancel);

  // Notice: a strip in the lower middle that never takes a touch, so play goes on under it.
  tx::Image* notice = widgets::image(*root, "TuSi", {600, 84}, {0, -120}, {0.05f, 0.06f, 0.09f, 0.86f});
  notice->raycastTarget = false;
  window->tusi = &notice->object();
  window->txtMessageTuSi = widgets::text(notice->object(), "txtMessageTuSi", "", 24, {570, 70}, {}, tx::Color::white());

  dialog->setActive(false);
  props->setActive(false);
  // On the canvas, which stays active while the window hides between notices.
  canvas.addComponent<SaveWarning>()->window = window;
  return root;
}
