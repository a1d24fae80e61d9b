/*
 * Changes UI values over time: text numbers, font size, position, colour, scale and rotation. An
 * operation checks its target, packs the timing and a few callbacks into a Tween and passes it to
 * start, which runs it as a RunTween routine. That routine knows nothing of the target's type; it
 * only asks alive, calls write with the progress and finally calls end. Delayed show or hide and
 * the tip pop-up have routines of their own. The tip is also the only operation that keeps state
 * between calls, the showing flag.
 */
#include "game/ui/UIAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// The end value itself once the progress reaches 1, so no rounding is left on the last frame.
float at(float from, float to, float p) { return p >= 1.0f ? to : tx::lerp(from, to, p); }
tx::Vec3 at(const tx::Vec3& from, const tx::Vec3& to, float p) { return p >= 1.0f ? to : tx::Vec3::lerp(from, to, p); }
tx::Color at(const tx::Color& from, const tx::Color& to, float p) {
  return p >= 1.0f ? to : tx::Color::lerp(from, to, p);
}

// Truncated toward zero; values beyond the integer range are held at its ends.
long long whole(float v) {
  // NaN fails both range tests below, and converting it to an integer is undefined, so it is
  // caught first.
  if (std::isnan(v)) return 0;
  // Just under 2^63 (about 9.223e18), so a float that passes both tests fits the cast.
  constexpr float kLimit = 9.2e18f;
  if (v >= kLimit) return std::numeric_limits<long long>::max();
  if (v <= -kLimit) return std::numeric_limits<long long>::min();
  return static_cast<long long>(v);
}

int wholeInt(float v) {
  long long w = whole(v);
  if (w > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (w < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(w);
}

void showIfHidden(tx::SceneObject& obj) {
  if (!obj.activeSelf()) obj.setActive(true);
}

void missingTarget(const char* op) { tx::Log::warning(std::string("UIAnimation.") + op + ": no target"); }

}  // namespace

void UIAnimation::start(Tween tween) { startRoutine(RunTween(std::move(tween))); }

// Waits, then writes once per frame until the duration is used up. With a duration of 0.5 and
// frames of 0.2 s the timer reads 0.2, 0.4, 0.6 and write gets 0.4, 0.8, 1. A duration of 0 or
// less skips the loop: nothing is written, but end still runs.
tx::Routine UIAnimation::RunTween(Tween tw) {
  if (!(tw.skipZeroWait && tw.wait == 0.0f)) co_await tx::seconds(tw.wait);
  // The target may have been destroyed during the wait, so alive is asked again after each
  // suspension, before a callback touches it.
  if (!tw.alive()) co_return;
  float timer = 0;
  while (timer < tw.duration && (!tw.more || tw.more())) {
    co_await tx::nextFrame();
    if (!tw.alive()) co_return;
    timer += tx::clock().deltaTime;
    tw.write(std::min(timer / tw.duration, 1.0f));
  }
  // Follows the last alive check with no suspension between, so end may use the target without
  // asking again.
  if (tw.end) tw.end();
}

void UIAnimation::ShowOrHideGameObject(const tx::Ref<tx::SceneObject>& go, float time, bool show) {
  if (!go) return missingTarget("ShowOrHideGameObject");
  startRoutine(RunShowOrHide(go, time, show));
}

// The Ref is taken by value because the routine outlives the caller's argument, and it is tested
// again after the wait.
tx::Routine UIAnimation::RunShowOrHide(tx::Ref<tx::SceneObject> go, float time, bool show) {
  co_await tx::seconds(time);
  if (go) go->setActive(show);
}

void UIAnimation::TransFontNum(const tx::Ref<tx::Text>& txt, float from, float to, float time, float waitTime) {
  if (!txt) return missingTarget("TransFontNum");
  if (from == to) return;
  // The callbacks run after this call has returned, so they capture a Ref of their own, not the
  // reference parameter.
  tx::Ref<tx::Text> t = txt;
  Tween tw;
  tw.wait = waitTime;
  tw.skipZeroWait = true;
  tw.duration = time;
  tw.alive = [t] { return static_cast<bool>(t); };
  // Truncation makes the end number appear only on the last frame: from 0 to 10, a progress of
  // 0.59 gives 5.9 and shows 5.
  tw.write = [t, from, to](float p) { t->setText(std::to_string(whole(at(from, to, p)))); };
  // Both values are fixed, so this is settled before the first frame: a downward count never
  // enters the loop.
  tw.more = [from, to] { return from < to; };
  start(std::move(tw));
}

void UIAnimation::TransFontSize(const tx::Ref<tx::Text>& txt, float from, float to, float time, bool hide) {
  if (!txt) return missingTarget("TransFontSize");
  tx::Ref<tx::Text> t = txt;
  Tween tw;
  tw.duration = time;
  tw.alive = [t] { return static_cast<bool>(t); };
  tw.write = [t, from, to](float p) { t->setFontSize(wholeInt(at(from, to, p))); };
  // With a time of 0 the object is hidden without the size having been written.
  if (hide) tw.end = [t] { t->object().setActive(false); };
  start(std::move(tw));
}

void UIAnimation::TransfromPosition(const tx::Ref<tx::RectTransform>& rct, tx::Vec3 from, tx::Vec3 to, float time,
                                    float waitTime) {
  if (!rct) return missingTarget("TransfromPosition");
  tx::Ref<tx::RectTransform> r = rct;
  Tween tw;
  tw.wait = waitTime;
  tw.duration = time;
  tw.alive = [r] { return static_cast<bool>(r); };
  tw.write = [r, from, to](float p) { r->transform().setLocalPosition(at(from, to, p)); };
  start(std::move(tw));
}

void UIAnimation::TransfromPosition(const tx::Ref<tx::RectTransform>& rct, tx::Vec3 from, tx::Vec3 to, float time,
                                    float waitTime, bool hide) {
  if (!rct) return missingTarget("TransfromPosition");
  tx::Ref<tx::RectTransform> r = rct;
  Tween tw;
  tw.wait = waitTime;
  tw.duration = time;
  tw.alive = [r] { return static_cast<bool>(r); };
  tw.write = [r, from, to](float p) {
    r->transform().setLocalPosition(at(from, to, p));
    // A target hidden during the wait appears with its first write, already in position. On the
    // last frame this runs before end, so a requested hide has the final say.
    showIfHidden(r->object());
  };
  if (hide) tw.end = [r] { r->object().setActive(false); };
  start(std::move(tw));
}

void UIAnimation::TransfromColor(const tx::Ref<tx::Image>& img, tx::Color from, tx::Color to, float time,
                                 float waitTime) {
  if (!img) return missingTarget("TransfromColor");
  tx::Ref<tx::Image> i = img;
  Tween tw;
  tw.wait = waitTime;
  tw.duration = time;
  tw.alive = [i] { return static_cast<bool>(i); };
  tw.write = [i, from, to](float p) {
    i->setColor(at(from, to, p));
    showIfHidden(i->object());
  };
  start(std::move(tw));
}

void UIAnimation::TransfromScale(const tx::Ref<tx::RectTransform>& rct, tx::Vec3 from, tx::Vec3 to, float time,
                                 float waitTime) {
  if (!rct) return missingTarget("TransfromScale");
  tx::Ref<tx::RectTransform> r = rct;
  Tween tw;
  tw.wait = waitTime;
  tw.duration = time;
  tw.alive = [r] { return static_cast<bool>(r); };
  tw.write = [r, from, to](float p) { r->transform().setLocalScale(at(from, to, p)); };
  start(std::move(tw));
}

void UIAnimation::TransfromRatote(tx::Transform* tran, tx::Vec3 from, tx::Vec3 to, float time, float waitTime) {
  if (!tran) return missingTarget("TransfromRatote");
  // The callbacks hold the scene object and fetch its transform on each write, since a raw
  // Transform pointer could dangle once the object is destroyed.
  tx::Ref<tx::SceneObject> o(&tran->object());
  // Set before the wait, so the target already stands at the start angle while waitTime runs.
  tran->setLocalEulerAngles(from);
  Tween tw;
  tw.wait = waitTime;
  tw.duration = time;
  tw.alive = [o] { return static_cast<bool>(o); };
  tw.write = [o, from, to](float p) { o->transform().setLocalEulerAngles(at(from, to, p)); };
  start(std::move(tw));
}

void UIAnimation::TipViewAni(const tx::Ref<tx::RectTransform>& rct) {
  if (showing) return;
  if (!rct) return missingTarget("TipViewAni");
  // Raised before the start, so a routine that finished at once would not have its reset
  // overwritten.
  showing = true;
  if (!startRoutine(RunTip(rct))) showing = false;  // refused: this service is inactive
}

// Sets a scale first and waits for the frame after, unlike RunTween. With the default curve and
// 1.5 s, the keys fall at 0.375 s (1.15), 0.6 s and 1.275 s (1.0) and 1.5 s (0).
tx::Routine UIAnimation::RunTip(tx::Ref<tx::RectTransform> rct) {
  float timer = tx::clock().deltaTime;
  while (timer < tipTime) {
    if (!rct) {
      // Each way out must clear the flag, or TipViewAni would ignore later tips until the
      // component is disabled.
      showing = false;
      co_return;
    }
    timer += tx::clock().deltaTime;
    float s = anic.evaluate(tipTime > 0 ? timer / tipTime : 1.0f);
    rct->transform().setLocalScale({s, s, 0});
    co_await tx::nextFrame();
  }
  if (rct) rct->object().setActive(false);
  showing = false;
}
