#include "platform/physics/bullet_memory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/allocation_counter.hpp"
#include "platform/core/chunk_arena.hpp"

namespace roadvex::platform::bullet {

namespace {

// Size classes: steps of kGrain up to kSmallLimit, then powers of two up to 256 KiB (a contact
// solver's arrays in a pile-up reach 64 KiB and more). Larger blocks go straight to malloc and
// back. Each block starts with a header naming its class.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kSmallLimit = 4096;
constexpr std::size_t kSmallClasses = kSmallLimit / kGrain + 1;  // class n: up to n * kGrain bytes
constexpr std::size_t kLargeShifts[] = {13, 14, 15, 16, 17, 18};  // 8 KiB to 256 KiB
constexpr std::size_t kClasses = kSmallClasses + std::size(kLargeShifts);
constexpr std::size_t kUnpooled = ~std::size_t{0};
constexpr std::size_t kHeader = 16;  // keeps the block as aligned as malloc's

// New blocks are cut from 4 MiB chunks; the first is taken before main, so the pools' growth in
// play (a new peak of contact pairs, a solver array that outgrows its block) does not reach the
// heap until it has used a chunk up. The largest class is a sixteenth of a chunk, so a block that
// no longer fits leaves little of a chunk unused. A chunk's pages become resident only as blocks
// are cut from them.
constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
static_assert((std::size_t{1} << kLargeShifts[std::size(kLargeShifts) - 1]) * 16 <= kChunkBytes);

struct FreeBlock {
  FreeBlock* next;
};

struct Pools {
  std::mutex lock;
  FreeBlock* free[kClasses] = {};
  std::size_t pooled = 0;
  ChunkArena chunks{kChunkBytes};
};

Pools& pools() {
  static Pools p;  // never destroyed before Bullet's last free: blocks stay reachable until exit
  return p;
}

std::size_t classOf(std::size_t size) {
  if (size <= kSmallLimit) return size == 0 ? 1 : (size + kGrain - 1) / kGrain;
  for (std::size_t i = 0; i < std::size(kLargeShifts); ++i)
    if (size <= (std::size_t{1} << kLargeShifts[i])) return kSmallClasses + i;
  return kUnpooled;
}

std::size_t classBytes(std::size_t cls) {
  return cls < kSmallClasses ? cls * kGrain : std::size_t{1} << kLargeShifts[cls - kSmallClasses];
}

void* allocate(std::size_t size) {
  const std::size_t cls = classOf(size);
  char* raw = nullptr;
  if (cls != kUnpooled) {
    Pools& p = pools();
    std::lock_guard guard(p.lock);
    if (FreeBlock* b = p.free[cls]) {
      p.free[cls] = b->next;
      --p.pooled;
      return b;
    }
    raw = static_cast<char*>(p.chunks.take(classBytes(cls) + kHeader));
  } else {
    AllocationCounter::countAllocation();
    raw = static_cast<char*>(std::malloc(size + kHeader));
  }
  if (!raw) return nullptr;
  *reinterpret_cast<std::size_t*>(raw) = cls;
  return raw + kHeader;
}

void release(void* block) {
  if (!block) return;
  char* raw = static_cast<char*>(block) - kHeader;
  const std::size_t cls = *reinterpret_cast<const std::size_t*>(raw);
  if (cls == kUnpooled) {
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
  Pools& p = pools();
  {
    std::lock_guard guard(p.lock);
    p.chunks.refill();
  }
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
