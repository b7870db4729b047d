#pragma once
// Routines over several frames: C++20 coroutines owned by a component.
//
//   Routine Blink() {
//     co_await WaitSeconds{0.5f};      // game time (follows the time scale)
//     co_await WaitRealSeconds{4.0f};  // real time
//     co_await NextFrame{};
//     co_await WaitEndOfFrame{};
//     co_await WaitUntil{[&] { return ready; }};
//     co_await OtherRoutine();         // runs the nested routine to its end
//   }
//   startRoutine(Blink());
//
// A routine's first step runs inside startRoutine. Waits other than WaitEndOfFrame and WaitUntil
// resume no earlier than the next frame. Routines stop when their component is disabled or
// destroyed. Their frames come from RoutineFramePool, so starting one in steady play does not
// reach the heap.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

namespace roadvex::platform {

struct WaitSeconds { float seconds; };
struct WaitRealSeconds { float seconds; };
struct NextFrame {};
struct WaitEndOfFrame {};
struct WaitUntil { std::function<bool()> condition; };

// Coroutine frames of routines: a freed frame is kept on a free list of its size class (64-byte
// steps up to 4 KiB) and handed to the next routine of that class; new ones are cut from chunks
// (ChunkArena), larger frames use the heap. The lists only grow to the most frames alive at once.
// Main thread only, like every routine.
class RoutineFramePool {
 public:
  static void* allocate(std::size_t size);
  static void release(void* frame, std::size_t size) noexcept;
  // Frames held for reuse (for tests).
  static std::size_t pooledFrames();
  // False in AddressSanitizer builds, whose frames all come from the heap and go back to it, so
  // that a use after free is still caught.
  static bool pooling();
};

enum class RoutineWait { Start, GameTime, RealTime, NextFrame, EndOfFrame, Until, Child };

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineWait wait = RoutineWait::Start;
    double until = 0;
    long suspendedFrame = 0;
    std::function<bool()> condition;
    Handle child;
    std::exception_ptr error;

    static void* operator new(std::size_t size) { return RoutineFramePool::allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { RoutineFramePool::release(frame, size); }

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitRealSeconds w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitEndOfFrame);
    std::suspend_always await_transform(WaitUntil w);

    struct ChildAwaiter;
    ChildAwaiter await_transform(Routine&& nested);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  friend struct promise_type::ChildAwaiter;
  explicit Routine(Handle h) : handle_(h) {}
  void destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Awaiting a nested routine: the parent waits until the child has run to its end.
struct Routine::promise_type::ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child.handle_ || child.handle_.done(); }
  void await_suspend(Handle parent) noexcept {
    parent.promise().wait = RoutineWait::Child;
    parent.promise().child = child.handle_;
  }
  void await_resume() {
    if (child.handle_ && child.handle_.promise().error) std::rethrow_exception(child.handle_.promise().error);
  }
};

inline Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& nested) {
  return ChildAwaiter{std::move(nested)};
}

// Identifies a running routine for stopRoutine; 0 is none.
using RoutineId = unsigned long;

}  // namespace roadvex::platform
