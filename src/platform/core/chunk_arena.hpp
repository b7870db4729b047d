#pragma once
// Memory cut from large chunks and never given back: what the engine's block pools (routine
// frames, the physics library's heap) hand out when their free lists are empty. The pools keep
// freed blocks themselves, so a new peak of blocks alive at once reaches the heap once per chunk
// instead of once per block. Every chunk counts as one allocation (AllocationCounter). Not
// thread-safe: a pool shared between threads locks around it.
#include <cstddef>

namespace roadvex::platform {

class ChunkArena {
 public:
  explicit constexpr ChunkArena(std::size_t chunkBytes) : chunkBytes_(chunkBytes) {}

  // `bytes` (a multiple of 16, to keep blocks 16-byte aligned) from the current chunk, or from a
  // new one when it has too little left (the rest is dropped); nullptr when memory is out.
  void* take(std::size_t bytes);
  // Takes a chunk now, so that the first blocks of play do not reach the heap either.
  bool refill(std::size_t atLeast = 0);

 private:
  std::size_t chunkBytes_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace roadvex::platform
