#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <vector>

#include "platform/core/allocation_counter.hpp"
#include "platform/physics/bullet_memory.hpp"

namespace roadvex::platform {
namespace {

TEST(BulletMemoryTest, FreedBlocksServeTheNextOfTheirSizeWithoutAHeapAllocation) {
  bullet::installMemory();
  void* first = btAlignedAlloc(200, 16);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 16, 0u);
  btAlignedFree(first);
  const std::size_t pooled = bullet::pooledBlocks();
  EXPECT_GE(pooled, 1u);
  const std::uint64_t before = AllocationCounter::count();
  void* again = btAlignedAlloc(200, 16);
  EXPECT_EQ(again, first);  // the block just freed
  EXPECT_EQ(AllocationCounter::count(), before);
  EXPECT_EQ(bullet::pooledBlocks(), pooled - 1);
  // Blocks too large for the pools come from the heap and go back to it.
  void* large = btAlignedAlloc(64 * 1024, 16);
  EXPECT_EQ(AllocationCounter::count(), before + 1);
  static_cast<char*>(large)[64 * 1024 - 1] = 1;
  btAlignedFree(large);
  EXPECT_EQ(bullet::pooledBlocks(), pooled - 1);
  btAlignedFree(again);
  EXPECT_EQ(bullet::pooledBlocks(), pooled);
}

// A new peak (more blocks of a size alive at once than ever before, as when a pile-up fills the
// solver's arrays) is cut from the current chunk: 48 blocks of up to 8 KiB cost at most the one
// heap allocation of a fresh chunk, not one each.
TEST(BulletMemoryTest, ANewPeakIsCutFromAChunkInsteadOfTheHeap) {
  bullet::installMemory();
  std::vector<void*> blocks;
  blocks.reserve(48);
  const std::uint64_t before = AllocationCounter::count();
  for (int i = 0; i < 48; ++i) {
    blocks.push_back(btAlignedAlloc(i % 2 ? 8000 : 6000, 16));
    ASSERT_NE(blocks.back(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % 16, 0u);
    static_cast<char*>(blocks.back())[5999] = 1;
  }
  EXPECT_LE(AllocationCounter::count(), before + 1);
  const std::size_t pooled = bullet::pooledBlocks();
  for (void* b : blocks) btAlignedFree(b);
  EXPECT_EQ(bullet::pooledBlocks(), pooled + blocks.size());
  // Served again from the pools.
  const std::uint64_t again = AllocationCounter::count();
  for (void*& b : blocks) b = btAlignedAlloc(7000, 16);
  EXPECT_EQ(AllocationCounter::count(), again);
  for (void* b : blocks) btAlignedFree(b);
}

}  // namespace
}  // namespace roadvex::platform
