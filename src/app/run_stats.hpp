#pragma once
// --stats: frame and step timings of a run and the heap allocations of steady play, printed as
// one JSON line on standard error when the run ends. Allocations count only in frames of play
// from five seconds after each level start (loading and the first seconds are allowed to allocate).
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"

namespace roadvex::app {

class RunStats {
 public:
  explicit RunStats(platform::Engine& engine);
  ~RunStats();
  RunStats(const RunStats&) = delete;
  RunStats& operator=(const RunStats&) = delete;

  // Around the work of one frame (not the wait for the next).
  void frameBegin();
  void frameEnd();

  // The JSON line (without its newline).
  std::string summary() const;

  // Handlers of the game manager's level events.
  void levelStarted();
  void levelEnded(bool);

 private:
  // A frame of play after the settling seconds: its allocations count.
  bool steady() const;

  platform::Engine& engine_;
  std::chrono::steady_clock::time_point runStart_, frameStart_;
  std::vector<double> frameSeconds_, stepSeconds_;
  std::uint64_t allocationsBefore_ = 0;
  std::uint64_t steadyAllocations_ = 0, steadyFrames_ = 0;
  bool playing_ = false;
  double levelStartedAt_ = 0;  // unscaled seconds since start
};

}  // namespace roadvex::app
