/*
 * Sweeps a camera through three timed moves, one after the other, then activates Go and destroys
 * its own object. CameraAnimation starts the routine, which sets a pose each frame from
 * MovePosition and MoveRotation. A move without both poses is logged and skipped, and the sweep
 * goes on.
 */
#include "game/race/CameraStartAni.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

// Summed frame times land a hair short of a round length; this much short still counts as there.
constexpr float kTimeSlack = 1e-4f;

}  // namespace

tx::Vec3 CameraStartAni::MovePosition(const tx::SceneObject& from, const tx::SceneObject& to,
                                      float progress) {
  return tx::Vec3::lerp(from.transform().position(), to.transform().position(), progress);
}

tx::Quat CameraStartAni::MoveRotation(const tx::SceneObject& from, const tx::SceneObject& to,
                                      float progress) {
  const float t = tx::clamp01(progress);
  const tx::Quat a = from.transform().rotation();
  tx::Quat b = to.transform().rotation();
  // A quaternion and its negative are the same rotation; flipping b when the product is negative
  // makes the blend take the shorter way.
  if (a.dot(b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  // Blending the components shortens the quaternion: halfway from 0 to 90 degrees its length is
  // about 0.92, so it must be normalised to be a rotation again.
  return tx::Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

tx::Routine CameraStartAni::StartAni() {
  if (!camera) {
    tx::Log::error("CameraStartAni '" + object().name + "': no camera");
    co_return;
  }
  // The race set-up leaves the camera off in the copy; the sweep is what it is for.
  if (!camera->activeSelf()) camera->setActive(true);
  // Pointers to the member refs, not copies, so the tests below see their present state.
  const tx::Ref<tx::SceneObject>* moves[3][2] = {
      {&pos0start, &pos0end}, {&pos1start, &pos1end}, {&pos2start, &pos2end}};
  for (auto& move : moves) {
    const tx::Ref<tx::SceneObject>& from = *move[0];
    const tx::Ref<tx::SceneObject>& to = *move[1];
    if (!from || !to) {
      tx::Log::error("CameraStartAni '" + object().name + "': a move lacks its start or end pose");
      continue;
    }
    float t = 0.0f;
    while (t + kTimeSlack < kMoveTime) {
      // Objects may go away while the routine waits, so the refs are tested again each frame. If
      // the camera is gone, the remaining moves break off at once and Go still follows.
      if (!from || !to || !camera) break;
      camera->transform().setPosition(MovePosition(*from, *to, t / kMoveTime));
      camera->transform().setRotation(MoveRotation(*from, *to, t / kMoveTime));
      // Time is added after placing: with 0.5 second frames a move shows 0, 0.25, 0.5 and 0.75,
      // and the next frame already belongs to the next move.
      t += tx::clock().deltaTime;
      co_await tx::nextFrame();
    }
  }
  if (Go) Go->setActive(true);
  // Comes last, because it destroys the object this routine's component belongs to.
  tx::engine().destroy(&object());
}

void CameraStartAni::CameraAnimation() { startRoutine(StartAni(), "StartAni"); }
