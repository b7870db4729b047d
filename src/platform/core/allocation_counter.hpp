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
};

}  // namespace roadvex::platform
