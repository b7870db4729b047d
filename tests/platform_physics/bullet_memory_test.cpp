#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>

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

}  // namespace
}  // namespace roadvex::platform
