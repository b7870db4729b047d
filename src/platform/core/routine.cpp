#include "platform/core/routine.hpp"

#include <new>

#include "platform/core/chunk_arena.hpp"
#include "platform/core/time.hpp"

namespace roadvex::platform {

namespace {
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 65;  // class n holds frames of up to n * 64 bytes

struct FreeFrame {
  FreeFrame* next;
};

// New frames are cut from 64 KiB chunks, so that even a new peak of routines alive at once (a
// pile-up starting every car's cooldown) does not reach the heap once the first chunk is taken.
constexpr std::size_t kFrameChunkBytes = std::size_t{64} << 10;

// Trivially destructible, so frames freed during static destruction still find it.
struct FramePools {
  FreeFrame* free[kFrameClasses] = {};
  std::size_t pooled = 0;
  ChunkArena chunks{kFrameChunkBytes};
};

FramePools& framePools() {
  static FramePools pools;
  return pools;
}

std::size_t frameClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
}  // namespace

void* RoutineFramePool::allocate(std::size_t size) {
  const std::size_t cls = frameClass(size);
  if (!kPoolFrames || cls >= kFrameClasses) return ::operator new(size);
  FramePools& p = framePools();
  if (FreeFrame* f = p.free[cls]) {
    p.free[cls] = f->next;
    --p.pooled;
    return f;
  }
  if (void* frame = p.chunks.take(cls * kFrameGrain)) return frame;
  throw std::bad_alloc();
}

void RoutineFramePool::release(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t cls = frameClass(size);
  if (!kPoolFrames || cls >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  FramePools& p = framePools();
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = p.free[cls];
  p.free[cls] = f;
  ++p.pooled;
}

std::size_t RoutineFramePool::pooledFrames() { return framePools().pooled; }
bool RoutineFramePool::pooling() { return kPoolFrames; }

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  wait = RoutineWait::GameTime;
  until = static_cast<double>(Time::time()) + w.seconds;
  suspendedFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
  wait = RoutineWait::RealTime;
  until = static_cast<double>(Time::realtimeSinceStartup()) + w.seconds;
  suspendedFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = RoutineWait::NextFrame;
  suspendedFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitEndOfFrame) {
  wait = RoutineWait::EndOfFrame;
  suspendedFrame = Time::frameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = RoutineWait::Until;
  condition = std::move(w.condition);
  suspendedFrame = Time::frameCount();
  return {};
}

}  // namespace roadvex::platform
