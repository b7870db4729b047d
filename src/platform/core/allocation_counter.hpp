#pragma once
// Counts the process's heap allocations: every operator new (the replacement lives in
// allocation_counter.cpp and is linked whenever this counter is used) and whatever else is routed
// here through countAllocation (the physics library's allocator, for one). Cheap enough to stay on.
#include <cstdint>

namespace roadvex::platform {

class AllocationCounter {
 public:
  static std::uint64_t count();
  static void countAllocation();
  // Leaves the calling thread's allocations out (a background thread whose work is not play's).
  static void ignoreThisThread();
  // Call stacks for scripts/allocation-sites --steady, only when the environment sets
  // ROADVEX_ALLOCATION_STACKS (otherwise both calls do nothing): from beginStacks on, the call stack
  // of every counted allocation is kept (in fixed storage, up to a limit); endStacks(true) writes
  // each to standard error as a line "allocation" and then a frame a line, endStacks(false) drops them.
  static void beginStacks();
  static void endStacks(bool write);
};

}  // namespace roadvex::platform
