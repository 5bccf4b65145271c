#pragma once
// Timed routines as C++20 coroutines.
//
//   Routine Blink() {
//     while (true) { Show(); co_await Wait(0.3); Hide(); co_await Wait(0.3); }
//   }
//   StartCoroutine(Blink(), "Blink");
//
// A routine runs at once up to its first co_await, then resumes once per
// frame in the routines phase (after Update), in start order. Awaitables:
//   co_await Wait(seconds)     resumes on the first frame whose game time is
//                              at or past the moment of the wait + seconds;
//   co_await NextFrame()       resumes on the next frame;
//   co_await Until(predicate)  checked from the next frame on, resumes when true;
//   co_await SomeRoutine()     runs that routine to its end first.
// A routine belongs to its behaviour and is destroyed with it, with its
// object's deactivation, with StopCoroutine/StopAllCoroutines and with its
// scene; its frame is never resumed after that. An exception thrown inside a
// routine (or a routine it awaits) ends that routine and is written to the log
// with the routine's name; the frame goes on.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace eng {

struct RoutineTask;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // An error ends the routine; the scheduler reports it with the routine's name.
    void unhandled_exception() noexcept { error = std::current_exception(); }
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool valid() const { return static_cast<bool>(h_); }
  Handle Release() { return std::exchange(h_, {}); }

  // Awaiting a routine from another routine: the child runs now, in the
  // same task, and the parent continues when it has finished.
  bool await_ready() const noexcept { return !h_; }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

inline WaitSeconds Wait(double seconds) { return {seconds}; }
inline WaitFrame NextFrame() { return {}; }
inline WaitUntil Until(std::function<bool()> predicate) { return {std::move(predicate)}; }

// Identifies a started routine; 0 is none.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace eng
