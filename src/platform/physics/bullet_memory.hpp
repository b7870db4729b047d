#pragma once
// Bullet's heap (btAlignedAlloc) for the whole process: freed blocks are kept by size and handed
// out again, so steady play (pairs that meet and part, contact arrays that grow and shrink)
// allocates nothing once the pools hold what it needs. A block the pools cannot give counts with
// the process's allocations (AllocationCounter). Installed before any Bullet object exists.
#include <cstddef>

namespace roadvex::platform::bullet {

// Makes sure the pools serve Bullet (they are installed at start-up; calling this keeps them linked).
void installMemory();
// Blocks the pools hold for reuse (for tests).
std::size_t pooledBlocks();

}  // namespace roadvex::platform::bullet
