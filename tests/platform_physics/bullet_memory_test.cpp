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
  // Blocks too large for the pools (over 256 KiB) come from the heap and go back to it.
  void* large = btAlignedAlloc(512 * 1024, 16);
  EXPECT_EQ(AllocationCounter::count(), before + 1);
  static_cast<char*>(large)[512 * 1024 - 1] = 1;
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

// Big blocks (a solver's constraint array in a pile-up: 40 to 250 KiB) at a new peak come from a
// chunk too, not one heap allocation each, and go back to their pools for the next peak.
TEST(BulletMemoryTest, ANewPeakOfBigBlocksIsCutFromAChunk) {
  bullet::installMemory();
  std::vector<void*> blocks;
  blocks.reserve(12);
  const std::size_t sizes[] = {40 * 1024, 70 * 1024, 150 * 1024, 250 * 1024};
  const std::uint64_t before = AllocationCounter::count();
  for (int i = 0; i < 12; ++i) {
    const std::size_t size = sizes[i % 4];
    blocks.push_back(btAlignedAlloc(static_cast<int>(size), 16));
    ASSERT_NE(blocks.back(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % 16, 0u);
    static_cast<char*>(blocks.back())[size - 1] = 1;
  }
  // 12 blocks of about 1.5 MiB in all: at most one fresh chunk.
  EXPECT_LE(AllocationCounter::count(), before + 1);
  for (void* b : blocks) btAlignedFree(b);
  const std::uint64_t again = AllocationCounter::count();
  for (int i = 0; i < 12; ++i) blocks[static_cast<std::size_t>(i)] = btAlignedAlloc(static_cast<int>(sizes[i % 4]), 16);
  EXPECT_EQ(AllocationCounter::count(), again);
  for (void* b : blocks) btAlignedFree(b);
}

}  // namespace
}  // namespace roadvex::platform
