#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace tx {

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, NextFrame, Seconds, RealSeconds, PhysicsStep, Until, Child };
  Kind kind = Kind::None;
  double until = 0.0;          // Seconds / RealSeconds: clock value to reach
  uint64_t frame = 0;          // frame in which the wait began
  uint64_t step = 0;           // physics steps run when the wait began
  std::function<bool()> predicate;
  uint64_t child = 0;          // Child: id of the routine being awaited

  RoutineWait() = default;
  explicit RoutineWait(Kind k) : kind(k) {}
};

// A timed routine: a coroutine that returns Routine and waits with co_await nextFrame(),
// seconds(s) (scaled time), realSeconds(s), nextPhysicsStep(), until(pred) or another Routine.
// Frame waits resume after onFrame, from the next frame on; nextPhysicsStep resumes at the end of
// the next physics step. The routine belongs to the component that started it and ends when that
// component's object is deactivated or destroyed, or when it is stopped by handle or by name.
// Write routines as member functions or free functions taking what they need: a capturing
// lambda's captures die with the lambda object, before the routine resumes.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  // co_await on another routine runs it under the same owner and resumes when it ends.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  Handle handle_;
};

// Identifies a running routine; 0 is no routine.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

struct Routine::ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child; }
  bool await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

detail::WaitAwaiter nextFrame();
detail::WaitAwaiter seconds(float s);
detail::WaitAwaiter realSeconds(float s);
detail::WaitAwaiter nextPhysicsStep();
detail::WaitAwaiter until(std::function<bool()> predicate);

}  // namespace tx
