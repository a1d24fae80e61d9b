/*
 * Turns device events into game keys, a tilt and touches. Keys, buttons, stick and triggers all go
 * through hold(), which tracks what holds each game key and tells Input about the first press and
 * the last release. The stick, or else the held steering keys, sets the target that update() turns
 * into an acceleration. Pointers take a separate path, to both EventSystem and the touch list in
 * Input.
 */
#include "engine/render/gl/Controls.h"

#include <SDL_scancode.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace tx::gl {

namespace {

struct ScanKey {
  int scancode;
  const char* gameKey;
};

const ScanKey kKeys[] = {
    {SDL_SCANCODE_LEFT, keys::Left},         {SDL_SCANCODE_A, keys::Left},
    {SDL_SCANCODE_RIGHT, keys::Right},       {SDL_SCANCODE_D, keys::Right},
    {SDL_SCANCODE_SPACE, keys::Brake},       {SDL_SCANCODE_S, keys::Brake},
    {SDL_SCANCODE_DOWN, keys::Brake},        {SDL_SCANCODE_N, keys::NitroSmall},
    {SDL_SCANCODE_LSHIFT, keys::NitroSmall}, {SDL_SCANCODE_RSHIFT, keys::NitroSmall},
    {SDL_SCANCODE_B, keys::NitroBig},        {SDL_SCANCODE_P, keys::Pause},
    {SDL_SCANCODE_ESCAPE, keys::Pause},      {SDL_SCANCODE_C, keys::Camera},
    {SDL_SCANCODE_BACKSPACE, keys::Back},    {SDL_SCANCODE_AC_BACK, keys::Back},
};

struct PadKey {
  int button;
  const char* gameKey;
};

const PadKey kPad[] = {
    {Controls::PadLeft, keys::Left},
    {Controls::PadRight, keys::Right},
    {Controls::PadA, keys::Brake},
    {Controls::PadX, keys::NitroSmall},
    {Controls::PadRightShoulder, keys::NitroSmall},
    {Controls::PadY, keys::NitroBig},
    {Controls::PadStart, keys::Pause},
    {Controls::PadBack, keys::Camera},
};

}  // namespace

std::string Controls::gameKeyForScancode(int scancode) {
  for (const ScanKey& k : kKeys)
    if (k.scancode == scancode) return k.gameKey;
  return {};
}

std::string Controls::gameKeyForPadButton(int button) {
  for (const PadKey& k : kPad)
    if (k.button == button) return k.gameKey;
  return {};
}

void Controls::hold(const std::string& source, const std::string& gameKey, bool down) {
  if (gameKey.empty()) return;
  // With A and the left arrow both down, letting go of A leaves the arrow in the set, so Left
  // stays pressed. The device prefix in the source name keeps a scancode and a pad button of equal
  // number apart.
  auto& set = holders_[gameKey];
  bool was = !set.empty();
  if (down)
    set.insert(source);
  else
    set.erase(source);
  bool now = !set.empty();
  if (now && !was) Input::get().pressKey(gameKey);
  if (!now && was) Input::get().releaseKey(gameKey);
}

void Controls::keyDown(int scancode, bool repeat) {
  if (repeat) return;
  std::string key = gameKeyForScancode(scancode);
  if (key.empty()) return;
  // This stays set: neither keyUp() nor releaseAll() clears it.
  if (key == keys::Back) backPressed_ = true;
  hold("key" + std::to_string(scancode), key, true);
}

void Controls::keyUp(int scancode) {
  hold("key" + std::to_string(scancode), gameKeyForScancode(scancode), false);
}

void Controls::padButton(int button, bool down) {
  hold("pad" + std::to_string(button), gameKeyForPadButton(button), down);
}

void Controls::padAxis(int axis, float value) {
  // NaN fails every comparison, so it would pass the dead-zone test and end up in the tilt.
  if (!std::isfinite(value)) return;
  if (axis == AxisLeftX) {
    stick_ = std::fabs(value) < kStickDeadZone ? 0.0f : clamp(value, -1.0f, 1.0f);
    // The stick presses the steering buttons past half way, and lets go below a third.
    bool left = stickLeft_ ? stick_ < -0.33f : stick_ < -0.5f;
    bool right = stickRight_ ? stick_ > 0.33f : stick_ > 0.5f;
    if (left != stickLeft_) hold("stick", keys::Left, stickLeft_ = left);
    if (right != stickRight_) hold("stick+", keys::Right, stickRight_ = right);
  } else if (axis == AxisTriggerLeft || axis == AxisTriggerRight) {
    bool& state = axis == AxisTriggerLeft ? triggerLeft_ : triggerRight_;
    // Presses above 0.5 and lets go at 0.3 or below, so a reading of 0.4 keeps the current state
    // and a wavering trigger does not flicker.
    bool now = state ? value > 0.3f : value > 0.5f;
    if (now != state)
      hold(axis == AxisTriggerLeft ? "triggerL" : "triggerR",
           axis == AxisTriggerLeft ? keys::Brake : keys::NitroBig, state = now);
  }
}

float Controls::tiltTarget() const {
  // Outside its dead zone the stick overrides the keys. At 0.4 from rest it tilts without pressing
  // a steering key.
  if (stick_ != 0) return stick_;
  auto held = [&](const char* k) {
    auto it = holders_.find(k);
    return it != holders_.end() && !it->second.empty();
  };
  // Left and Right held together cancel out to level.
  return (held(keys::Right) ? 1.0f : 0.0f) - (held(keys::Left) ? 1.0f : 0.0f);
}

void Controls::update(float dt) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  float target = tiltTarget();
  // A held stick is the tilt itself; keys ease towards a side and back to level.
  if (stick_ != 0) {
    tilt_ = target;
  } else {
    // Moving towards level or across it uses the faster rate: from 0.5 with target -1 the product
    // is negative, so a 0.02 s frame moves the tilt by 0.12 instead of 0.08.
    bool returning = std::fabs(target) < std::fabs(tilt_) || target * tilt_ < 0;
    tilt_ = moveTowards(tilt_, target, (returning ? kLevelRate : kTiltRate) * dt);
  }
  Vec3& a = Input::get().acceleration;
  a.x = tilt_;
  a.y = 0;
  // Keeps the vector at length 1: a tilt of 0.6 gives z = -0.8. The max() stops rounding from
  // putting a negative number under the root.
  a.z = -std::sqrt(std::max(0.0f, 1.0f - tilt_ * tilt_));  // the phone lies face up
}

void Controls::releaseAll() {
  // Iterates over a copy because hold() erases from the sets being walked; the pointers below are
  // copied for the same reason. The tilt is left for update() to ease back.
  auto copy = holders_;
  for (auto& [key, set] : copy)
    for (const auto& source : set) hold(source, key, false);
  stick_ = 0;
  stickLeft_ = stickRight_ = triggerLeft_ = triggerRight_ = false;
  for (auto& [id, pos] : std::map<int, Vec2>(pointers_)) pointerUp(id, pos);
}

void Controls::pointerDown(int id, Vec2 p) {
  // A second press with the same id first ends the old touch, so the game sees a complete pair.
  if (pointers_.count(id)) pointerUp(id, pointers_[id]);
  pointers_[id] = p;
  EventSystem::get().pointerDown(id, p);
  Input::get().touches.push_back({id, p, {}, TouchPhase::Began});
}

void Controls::pointerMove(int id, Vec2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;  // like a finger, the mouse counts only while pressed
  Vec2 delta = p - it->second;
  it->second = p;
  EventSystem::get().pointerMove(id, p);
  for (Touch& t : Input::get().touches)
    if (t.id == id && t.phase != TouchPhase::Ended) {
      t.delta += delta;
      t.position = p;
      // A touch that began and moved before the list was read stays Began, so its start is not
      // lost.
      if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
      return;
    }
}

void Controls::pointerUp(int id, Vec2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Vec2 delta = p - it->second;
  pointers_.erase(it);
  EventSystem::get().pointerUp(id, p);
  // Entries already Ended are passed over, as an id may have been released and pressed again while
  // the old entry is still listed.
  for (Touch& t : Input::get().touches)
    if (t.id == id && t.phase != TouchPhase::Ended) {
      t.delta += delta;
      t.position = p;
      t.phase = TouchPhase::Ended;
      return;
    }
  // With no live entry left to update, a new Ended one still reports the release.
  Input::get().touches.push_back({id, p, delta, TouchPhase::Ended});
}

void Controls::wheel(float notches) {
  if (std::isfinite(notches)) Input::get().scrollDelta += notches;
}

}  // namespace tx::gl
