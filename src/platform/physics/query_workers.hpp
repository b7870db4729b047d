#pragma once
// A small pool of threads that run one batch of independent queries at a time beside the calling
// thread (internal to the physics library). The caller takes part and gets the batch back only
// when every task is done, so the world stays untouched while the helpers read it. Between batches
// that come close together the helpers spin; otherwise they sleep.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/core/function_ref.hpp"

namespace roadvex::platform {

class QueryWorkers {
 public:
  // `helpers` threads beside the caller (0: the caller runs every task itself).
  explicit QueryWorkers(int helpers);
  ~QueryWorkers();
  QueryWorkers(const QueryWorkers&) = delete;
  QueryWorkers& operator=(const QueryWorkers&) = delete;

  int helperCount() const { return static_cast<int>(threads_.size()); }
  // Runs task(index, lane) once for every index in [0, count); lane is 0 on the calling thread and
  // 1..helperCount() on the helpers, so each lane can keep buffers of its own. At most 65535 tasks.
  void run(int count, FunctionRef<void(int, int)> task);
  // The same for a batch that closely follows another of the same step: on the helpers only while
  // they are kept awake for batches that come back to back (a headless run), else all on the
  // calling thread, so that helpers are not woken, and kept spinning, for it at 60 frames per
  // second. It leaves the helpers' spin timing to the batches it follows.
  void runFollowing(int count, FunctionRef<void(int, int)> task);
  // Whether a following batch would go to the helpers now.
  bool awakeForFollowing() const {
    return !threads_.empty() && spinNanoseconds_.load(std::memory_order_relaxed) != 0;
  }

 private:
  void helperLoop(int lane);
  void work(int lane);
  void publishAndWork(int count, FunctionRef<void(int, int)>& task);

  std::vector<std::thread> threads_;
  // Claims of the current batch: epoch (32 bits), task count (16), next index (16). A helper
  // claims a task by advancing it, so a late helper cannot take a task of a later batch.
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<std::uint32_t> epoch_{0};  // helpers wait on it
  std::atomic<int> done_{0};
  std::atomic<bool> stop_{false};
  const FunctionRef<void(int, int)>* task_ = nullptr;  // set before a batch is published
  std::uint32_t batches_ = 0;
  std::int64_t lastBatch_ = 0;                  // steady clock, ns
  std::atomic<std::int64_t> spinNanoseconds_{0};  // how long helpers wait awake after a batch
};

}  // namespace roadvex::platform
