/*
 * Replaces the global operator new and delete so that each allocation passes through note, which
 * counts it and, while recording is on, stores its call stack. Stacks go into fixed arrays because
 * taking heap memory here would re-enter the counter. beginStacks and endStacks bracket one
 * recorded stretch; the counter itself runs all the time.
 */
#include "platform/core/allocation_counter.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace roadvex::platform {
namespace {
std::atomic<std::uint64_t> allocations{0};
std::atomic<bool> recording{false};
thread_local bool inBacktrace = false;

// Stacks of one frame of play, kept without the heap (written out or dropped at its end).
constexpr int kStacks = 4096, kDepth = 48;
void* stackFrames[kStacks][kDepth];
int stackDepths[kStacks];
std::atomic<int> stacksKept{0};

void keepStack() {
  if (inBacktrace) return;  // the unwinder's own first allocations
  // Each thread claims its own slot, so no lock is needed. The counter may run past kStacks; the
  // surplus stacks are dropped and endStacks clamps the number.
  const int slot = stacksKept.fetch_add(1, std::memory_order_relaxed);
  if (slot >= kStacks) return;
  inBacktrace = true;
  stackDepths[slot] = backtrace(stackFrames[slot], kDepth);
  inBacktrace = false;
}

thread_local bool t_ignored = false;

void note() {
  // An ignored thread is neither counted nor recorded, and stays so, since nothing resets the
  // flag.
  if (t_ignored) return;
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (recording.load(std::memory_order_relaxed)) keepStack();
}

bool stacksWanted() {
  // The environment is read once, so a later change to the variable has no effect.
  static const bool wanted = std::getenv("ROADVEX_ALLOCATION_STACKS") != nullptr;
  return wanted;
}

void* allocate(std::size_t size) {
  note();
  // malloc may return null for zero bytes, which would look like exhaustion here; operator new
  // must return a real pointer, so one byte is asked for.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

// The size is rounded up to the alignment: 100 bytes at 64 become 128, and 0 bytes become 64
// rather than an empty request.
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  note();
  const auto a = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a + (size ? 0 : a))) return p;
  throw std::bad_alloc();
}
}  // namespace

std::uint64_t AllocationCounter::count() { return allocations.load(std::memory_order_relaxed); }
void AllocationCounter::countAllocation() { note(); }
void AllocationCounter::ignoreThisThread() { t_ignored = true; }

void AllocationCounter::beginStacks() {
  if (!stacksWanted()) return;
  // The first backtrace loads the unwinder, which allocates: before any frame is watched.
  static const int warmed = [] {
    void* frame[1];
    return backtrace(frame, 1);
  }();
  (void)warmed;
  stacksKept.store(0, std::memory_order_relaxed);
  recording.store(true, std::memory_order_relaxed);
}

void AllocationCounter::endStacks(bool write) {
  // Recording is switched off before the stacks are read. When beginStacks never turned it on,
  // this returns at once.
  if (!recording.exchange(false)) return;
  const int kept = std::min(stacksKept.load(), kStacks);
  static constexpr char kHeader[] = "allocation\n";
  // backtrace_symbols_fd writes straight to the descriptor, without the heap.
  for (int i = 0; write && i < kept; ++i)
    if (::write(STDERR_FILENO, kHeader, sizeof kHeader - 1) > 0)
      backtrace_symbols_fd(stackFrames[i], stackDepths[i], STDERR_FILENO);
}
}  // namespace roadvex::platform

using roadvex::platform::allocate;
using roadvex::platform::allocateAligned;

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms turn bad_alloc into null but are counted just the same.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
// Memory from malloc and from aligned_alloc is both released by free, so the delete forms need
// neither size nor alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
