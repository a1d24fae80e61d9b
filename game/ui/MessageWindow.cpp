#include "game/ui/MessageWindow.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/TimeWJ.h"
#include "game/ui/UiSound.h"

namespace {
constexpr const char* kNoticeRoutine = "ShowTusi";

void missingField(const char* field) { tx::Log::error(std::string("MessageWindow: '") + field + "' is not set"); }
}  // namespace

void MessageWindow::setFace(const tx::Ref<tx::SceneObject>& face, bool on, const char* field) {
  if (face)
    face->setActive(on);
  else if (on)
    missingField(field);
}

void MessageWindow::Init() {
  Instance = this;
  object().setActive(false);
  if (tusi) tusi->transform().setLocalScale(tx::Vec3::zero());
  // Each button is bound once, when it is there: a window added to a running scene has none yet at
  // its first Init, and its screen calls Init again once it has wired them.
  if (btnCanel)
    bindHide(btnCanel, boundCancel.value);
  else
    missingField("btnCanel");
  if (btnClose) bindHide(btnClose, boundClose.value);
}

void MessageWindow::bindHide(const tx::Ref<tx::Button>& button, tx::Ref<tx::Button>& bound) {
  if (bound.get() == button.get()) return;
  bound = button;
  // Listeners hold a Ref: a destroyed window leaves its buttons harmless.
  tx::Ref<MessageWindow> self(this);
  button->onClick.addListener([self] {
    if (self) self->Hide();
  });
}

void MessageWindow::ShowMessageTusi(const std::string& mes) {
  object().setActive(true);
  setFace(tanchang, false, "tanchang");
  setFace(Props, false, "Props");
  setFace(tusi, true, "tusi");
  if (txtMessageTuSi)
    txtMessageTuSi->setText(mes);
  else
    missingField("txtMessageTuSi");
  stopRoutine(kNoticeRoutine);
  startRoutine(ShowTusi(), kNoticeRoutine);
}

tx::Routine MessageWindow::ShowTusi() {
  // Real time, so a notice also comes and goes while the game is paused.
  float elapsed = 0;
  while (elapsed < timeA) {
    co_await tx::nextFrame();
    elapsed += TimeWJ::RealDeltaTime();
    if (tusi) tusi->transform().setLocalScale(tx::Vec3::lerp(transform().localScale(), tx::Vec3::one(), elapsed / timeA));
  }
  elapsed = 0;
  while (elapsed < wait) {
    co_await tx::nextFrame();
    elapsed += TimeWJ::RealDeltaTime();
  }
  elapsed = 0;
  while (elapsed < timerV) {
    co_await tx::nextFrame();
    elapsed += TimeWJ::RealDeltaTime();
    if (tusi) tusi->transform().setLocalScale(tx::Vec3::lerp(transform().localScale(), tx::Vec3::zero(), elapsed / timerV));
  }
  if (tusi) tusi->transform().setLocalScale(tx::Vec3::zero());
  // A dialog or gift opened meanwhile stays up; only the notice goes.
  if ((tanchang && tanchang->activeSelf()) || (Props && Props->activeSelf())) {
    if (tusi) tusi->setActive(false);
    co_return;
  }
  object().setActive(false);
}

void MessageWindow::ShowMessageTangKuang(const std::string& msg, std::function<void()> action) {
  object().setActive(true);
  stopRoutine(kNoticeRoutine);
  setFace(tusi, false, "tusi");
  setFace(Props, false, "Props");
  setFace(tanchang, true, "tanchang");
  if (btnBuy) {
    btnBuy->onClick.removeAllListeners();
    if (action) btnBuy->onClick.addListener(std::move(action));
    tx::Ref<MessageWindow> self(this);
    btnBuy->onClick.addListener([self] {
      if (self) self->Hide();
    });
  } else {
    missingField("btnBuy");
  }
  if (txtMessageTanKuang)
    txtMessageTanKuang->setText(msg);
  else
    missingField("txtMessageTanKuang");
}

void MessageWindow::ShowGiftOrAward(std::shared_ptr<tx::Sprite> sp, const std::string& str) {
  object().setActive(true);
  setFace(Props, true, "Props");
  if (gift)
    gift->setSprite(std::move(sp));
  else
    missingField("gift");
  if (giftnum)
    giftnum->setText(str);
  else
    missingField("giftnum");
}

void MessageWindow::Hide() {
  PlayUiSound("confirm");
  setFace(tanchang, false, "tanchang");
  setFace(Props, false, "Props");
  object().setActive(false);
}
