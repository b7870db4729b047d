/*
 * Cuts blocks off the current chunk by moving a pointer, and fetches another chunk when the rest
 * is too short.
 */
#include "platform/core/chunk_arena.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/core/allocation_counter.hpp"

namespace roadvex::platform {

bool ChunkArena::refill(std::size_t atLeast) {
  const std::size_t bytes = std::max(chunkBytes_, atLeast);
  AllocationCounter::countAllocation();
  auto* chunk = static_cast<char*>(std::malloc(bytes));
  // A failed refill leaves the current chunk in place, so smaller requests can still be met.
  if (!chunk) return false;
  next_ = chunk;
  left_ = bytes;
  return true;
}

void* ChunkArena::take(std::size_t bytes) {
  if (left_ < bytes && !refill(bytes)) return nullptr;
  char* block = next_;
  next_ += bytes;
  left_ -= bytes;
  return block;
}

}  // namespace roadvex::platform
