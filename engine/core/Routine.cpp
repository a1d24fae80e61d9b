/*
 * Makes the awaiters a routine suspends on and, at suspension, stores in its promise what it waits
 * for and when the wait began. Nothing is resumed here; that is left to whoever reads the promise.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace tx {

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown to learn its type. It ends here, so a failed routine reaches its final suspend like
    // a finished one.
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("routine failed: ") + e.what());
  } catch (...) {
    Log::error("routine failed");
  }
}

namespace detail {
void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineWait w = wait;
  const Clock& c = clock();
  w.frame = c.frameCount;
  w.step = c.physicsStepCount;
  // Turns a duration into a clock value: 2 seconds awaited at time 10 gives 12.
  if (w.kind == RoutineWait::Kind::Seconds) w.until = c.time + w.until;
  if (w.kind == RoutineWait::Kind::RealSeconds) w.until = c.realtimeSinceStartup + w.until;
  h.promise().wait = std::move(w);
}
}  // namespace detail

detail::WaitAwaiter nextFrame() { return {RoutineWait(RoutineWait::Kind::NextFrame)}; }
detail::WaitAwaiter seconds(float s) {
  RoutineWait w(RoutineWait::Kind::Seconds);
  w.until = s;
  return {std::move(w)};
}
detail::WaitAwaiter realSeconds(float s) {
  RoutineWait w(RoutineWait::Kind::RealSeconds);
  w.until = s;
  return {std::move(w)};
}
detail::WaitAwaiter nextPhysicsStep() { return {RoutineWait(RoutineWait::Kind::PhysicsStep)}; }
detail::WaitAwaiter until(std::function<bool()> predicate) {
  RoutineWait w(RoutineWait::Kind::Until);
  w.predicate = std::move(predicate);
  return {std::move(w)};
}

Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

}  // namespace tx
