#include "platform/physics/bullet_memory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/allocation_counter.hpp"

namespace roadvex::platform::bullet {

namespace {

// Sizes are pooled in steps of kGrain up to kGrain * (kClasses - 1); larger blocks go straight to
// malloc and back. Each block starts with a header naming its class.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 257;  // up to 4 KiB
constexpr std::size_t kHeader = 16;    // keeps the block as aligned as malloc's

struct FreeBlock {
  FreeBlock* next;
};

struct Pools {
  std::mutex lock;
  FreeBlock* free[kClasses] = {};
  std::size_t pooled = 0;
};

Pools& pools() {
  static Pools p;  // never destroyed before Bullet's last free: blocks stay reachable until exit
  return p;
}

void* allocate(std::size_t size) {
  const std::size_t cls = size == 0 ? 1 : (size + kGrain - 1) / kGrain;
  if (cls < kClasses) {
    Pools& p = pools();
    std::lock_guard guard(p.lock);
    if (FreeBlock* b = p.free[cls]) {
      p.free[cls] = b->next;
      --p.pooled;
      return b;
    }
  }
  AllocationCounter::countAllocation();
  auto* raw = static_cast<char*>(std::malloc((cls < kClasses ? cls * kGrain : size) + kHeader));
  if (!raw) return nullptr;
  *reinterpret_cast<std::size_t*>(raw) = cls;
  return raw + kHeader;
}

void release(void* block) {
  if (!block) return;
  char* raw = static_cast<char*>(block) - kHeader;
  const std::size_t cls = *reinterpret_cast<const std::size_t*>(raw);
  if (cls >= kClasses) {
    std::free(raw);
    return;
  }
  Pools& p = pools();
  std::lock_guard guard(p.lock);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = p.free[cls];
  p.free[cls] = b;
  ++p.pooled;
}

// Before main, so that every Bullet block of the run comes from (and returns to) the pools.
const bool g_installed = [] {
  pools();
  btAlignedAllocSetCustom(&allocate, &release);
  return true;
}();

}  // namespace

void installMemory() {
  if (!g_installed) btAlignedAllocSetCustom(&allocate, &release);
}

std::size_t pooledBlocks() {
  Pools& p = pools();
  std::lock_guard guard(p.lock);
  return p.pooled;
}

}  // namespace roadvex::platform::bullet
