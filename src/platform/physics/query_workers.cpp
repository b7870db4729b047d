#include "platform/physics/query_workers.hpp"

#include <pthread.h>

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace roadvex::platform {

namespace {

// Helpers spin for the next batch when batches come at most this far apart (a headless run,
// physics steps back to back), for about the last gap and a half; at 60 frames per second they
// sleep at once and are woken by the next batch.
constexpr std::int64_t kSpinGapNanoseconds = 2'000'000;

std::int64_t nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

constexpr std::uint64_t pack(std::uint32_t epoch, int count) {
  return (std::uint64_t{epoch} << 32) | (static_cast<std::uint64_t>(count) << 16);
}
constexpr int countOf(std::uint64_t ticket) { return static_cast<int>((ticket >> 16) & 0xFFFF); }
constexpr int indexOf(std::uint64_t ticket) { return static_cast<int>(ticket & 0xFFFF); }

}  // namespace

QueryWorkers::QueryWorkers(int helpers) {
  for (int lane = 1; lane <= helpers; ++lane) threads_.emplace_back([this, lane] { helperLoop(lane); });
}

QueryWorkers::~QueryWorkers() {
  stop_.store(true);
  epoch_.fetch_add(1, std::memory_order_release);
  epoch_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void QueryWorkers::run(int count, FunctionRef<void(int, int)> task) {
  if (count <= 0) return;
  if (threads_.empty() || count == 1 || count > 0xFFFF) {
    for (int i = 0; i < count; ++i) task(i, 0);
    return;
  }
  const std::int64_t now = nowNanoseconds();
  const std::int64_t gap = lastBatch_ ? now - lastBatch_ : kSpinGapNanoseconds;
  lastBatch_ = now;
  spinNanoseconds_.store(gap < kSpinGapNanoseconds ? gap + gap / 2 : 0, std::memory_order_relaxed);
  publishAndWork(count, task);
}

void QueryWorkers::runFollowing(int count, FunctionRef<void(int, int)> task) {
  if (count <= 0) return;
  if (!awakeForFollowing() || count == 1 || count > 0xFFFF) {
    for (int i = 0; i < count; ++i) task(i, 0);
    return;
  }
  publishAndWork(count, task);
}

void QueryWorkers::publishAndWork(int count, FunctionRef<void(int, int)>& task) {
  // Every task of the previous batch is done, so no helper reads task_ now.
  task_ = &task;
  done_.store(0, std::memory_order_relaxed);
  ticket_.store(pack(++batches_, count), std::memory_order_release);
  epoch_.fetch_add(1, std::memory_order_release);
  epoch_.notify_all();
  work(0);
  // What is left is running on awake helpers: a short wait.
  while (done_.load(std::memory_order_acquire) < count) pause();
  task_ = nullptr;
}

void QueryWorkers::work(int lane) {
  std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
  while (indexOf(ticket) < countOf(ticket)) {
    if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel, std::memory_order_acquire))
      continue;
    (*task_)(indexOf(ticket), lane);
    done_.fetch_add(1, std::memory_order_release);
    ticket = ticket_.load(std::memory_order_acquire);
  }
}

void QueryWorkers::helperLoop(int lane) {
  pthread_setname_np(pthread_self(), "physics-query");  // tells them apart in profiles
  std::uint32_t seen = 0;
  for (;;) {
    const std::int64_t spinUntil = nowNanoseconds() + spinNanoseconds_.load(std::memory_order_relaxed);
    unsigned spins = 0;
    std::uint32_t now;
    while ((now = epoch_.load(std::memory_order_acquire)) == seen) {
      pause();
      if (++spins % 64 == 0 && nowNanoseconds() > spinUntil) epoch_.wait(seen, std::memory_order_acquire);
    }
    seen = now;
    if (stop_.load(std::memory_order_acquire)) return;
    work(lane);
  }
}

}  // namespace roadvex::platform
