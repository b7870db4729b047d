/*
 * Collects frame and fixed-step durations and the heap allocations of settled play, then reduces
 * them to one JSON line. The constructor hooks the engine's step callback and the game manager's
 * static level events, and the destructor unhooks both, so the engine must outlive this object.
 * Frames are measured between frameBegin and frameEnd, called in pairs, because the end uses the
 * start time and allocation count stored by the beginning.
 */
#include "app/run_stats.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/zel_game_manager.hpp"
#include "platform/core/allocation_counter.hpp"
#include "platform/core/time.hpp"

namespace roadvex::app {
using platform::AllocationCounter;
using Kelvaro::Roadvex::ZelGameManager;

namespace {
// Subscribing and unsubscribing both build their delegate here, so that -= is given the same
// method and object pair as +=.
template <auto Method, class... Args>
platform::Delegate<void(Args...)> bound(RunStats* self) {
  return platform::Delegate<void(Args...)>::template bind<Method>(self);
}

constexpr double kSettleSeconds = 5.0;

double mean(const std::vector<double>& v) {
  if (v.empty()) return 0;
  double sum = 0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// Takes a copy because nth_element reorders its input. The index rounds down: 200 samples give
// 0.99 * 199 = 197.01, so k is 197.
double percentile99(std::vector<double> v) {
  if (v.empty()) return 0;
  auto k = static_cast<std::size_t>(0.99 * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}
}  // namespace

RunStats::RunStats(platform::Engine& engine) : engine_(engine), runStart_(std::chrono::steady_clock::now()) {
  // A long run's samples are reserved up front, so that recording them does not count as play's.
  frameSeconds_.reserve(1 << 20);
  stepSeconds_.reserve(1 << 20);
  // Samples past the reserved capacity are dropped, since growing the vector would itself allocate
  // during play.
  engine_.onFixedStepTimed = [this](double seconds) {
    if (stepSeconds_.size() < stepSeconds_.capacity()) stepSeconds_.push_back(seconds);
  };
  ZelGameManager::OnLevelStart += bound<&RunStats::levelStarted>(this);
  ZelGameManager::OnLevelEnd += bound<&RunStats::levelEnded, bool>(this);
}

RunStats::~RunStats() {
  engine_.onFixedStepTimed = nullptr;
  ZelGameManager::OnLevelStart -= bound<&RunStats::levelStarted>(this);
  ZelGameManager::OnLevelEnd -= bound<&RunStats::levelEnded, bool>(this);
}

void RunStats::levelStarted() {
  playing_ = true;
  levelStartedAt_ = platform::Time::realtimeSinceStartup();
}

void RunStats::levelEnded(bool) { playing_ = false; }

bool RunStats::steady() const {
  return playing_ && platform::Time::realtimeSinceStartup() - levelStartedAt_ >= kSettleSeconds;
}

void RunStats::frameBegin() {
  frameStart_ = std::chrono::steady_clock::now();
  AllocationCounter::beginStacks();
  allocationsBefore_ = AllocationCounter::count();
}

void RunStats::frameEnd() {
  const std::uint64_t allocations = AllocationCounter::count() - allocationsBefore_;
  const bool counted = steady();
  AllocationCounter::endStacks(counted);
  if (frameSeconds_.size() < frameSeconds_.capacity())
    frameSeconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart_).count());
  if (counted) {
    steadyAllocations_ += allocations;
    ++steadyFrames_;
  }
}

// Wall time runs from construction and includes the waits between frames, so fps is below 1000 /
// mean_frame_ms when the loop sleeps. Without samples the means, percentiles and ratios are 0, not
// NaN.
std::string RunStats::summary() const {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart_).count();
  const auto frames = static_cast<double>(frameSeconds_.size());
  nlohmann::json line = {
      {"frames", frameSeconds_.size()},
      {"wall_seconds", wall},
      {"fps", wall > 0 ? frames / wall : 0.0},
      {"mean_frame_ms", mean(frameSeconds_) * 1000},
      {"p99_frame_ms", percentile99(frameSeconds_) * 1000},
      {"mean_step_ms", mean(stepSeconds_) * 1000},
      {"p99_step_ms", percentile99(stepSeconds_) * 1000},
      {"allocations_per_frame",
       steadyFrames_ ? static_cast<double>(steadyAllocations_) / static_cast<double>(steadyFrames_) : 0.0}};
  return line.dump();
}

}  // namespace roadvex::app
