#pragma once
// Bullet's heap (btAlignedAlloc) for the whole process: freed blocks are kept by size and handed
// out again, so steady play (pairs that meet and part, contact arrays that grow and shrink)
// allocates nothing once the pools hold what it needs. Blocks of up to 256 KiB are cut from 4 MiB
// chunks, the first taken at start-up, so even a new peak reaches the heap only once a chunk is
// used up; larger blocks come from the heap and go back to it. Every chunk and large block counts
// with the process's allocations (AllocationCounter). Installed before any Bullet object exists.
#include <cstddef>

namespace roadvex::platform::bullet {

// Makes sure the pools serve Bullet (they are installed at start-up; calling this keeps them linked).
void installMemory();
// Blocks the pools hold for reuse (for tests).
std::size_t pooledBlocks();

}  // namespace roadvex::platform::bullet
