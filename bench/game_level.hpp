#pragma once
// The game as `roadvex --headless --autoplay` runs it, for benchmarks: the real scenes built
// headless, the autoplay bot at the wheel, frames of 1/60 s. A benchmark plays into the first
// level and then steps it one physics step at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/core/engine.hpp"

namespace roadvex::platform {
class PhysicsWorld;
}

namespace roadvex::bench {

class GameLevel {
 public:
  // Starts the game with a data folder of its own (removed again at the end).
  GameLevel();
  ~GameLevel();
  GameLevel(const GameLevel&) = delete;
  GameLevel& operator=(const GameLevel&) = delete;

  platform::Engine& engine() { return engine_; }
  platform::PhysicsWorld& physics();

  // One frame of the game loop (the bot's turn, the frame, the preferences).
  void runFrame();
  // Frames until a level has been playing for `seconds` of game time. False when no level began
  // within a few minutes of game time.
  bool playInto(double seconds);
  bool playing() const { return playing_; }
  // Frames until one physics step has run; its wall-clock seconds (components' step work and the
  // physics world's step, as --stats times a step).
  double step();
  std::uint64_t steps() const { return steps_; }

  // Steps are timed by this class; whatever also wants each step's end is told here.
  std::function<void(double)> afterStep;

 private:
  void levelStarted();
  void levelEnded(bool);

  std::filesystem::path dataDir_;
  platform::Engine engine_;
  struct Services;
  std::unique_ptr<Services> services_;
  bool playing_ = false;
  double levelStartedAt_ = 0;
  std::uint64_t steps_ = 0;
  double lastStep_ = 0;
};

}  // namespace roadvex::bench
