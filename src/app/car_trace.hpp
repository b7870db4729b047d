#pragma once
// Writes the cars' events to the --trace output: the enemy's health on every change, every car
// destroyed (with its type), every traffic car respawned, every car put back on the road, and once
// per second of game time a "car" line for the player and the enemy (midline index, signed offset
// from the midline, speed, whether it is on the paved road). Finds new cars at the start of each
// frame and listens on their event buses; measures the player's time off the road and the hits on
// the enemy for the level's "level_end" line.
#include <cstdint>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/engine_object.hpp"

namespace Kelvaro::Roadvex {
class Car;
}

namespace roadvex::app {

// What the car trace measured of the level that runs now.
struct LevelDrivingStats {
  int hits = 0;                 // hits that cost the enemy health
  double offroadSeconds = 0;    // game time the player's car spent off the paved road
};

class CarTrace : public platform::EngineSystem {
 public:
  explicit CarTrace(platform::Engine& engine) : engine_(engine) {}
  void onFrameStart() override;
  void onPhysicsStep(float stepSeconds) override;

  static const LevelDrivingStats& levelStats() { return stats_; }
  static void resetLevelStats() { stats_ = {}; }

 private:
  struct Watched {
    platform::Ref<Kelvaro::Roadvex::Car> car;
    std::int32_t roadIndex = 0;  // search hint on the midline
  };
  void watch(Kelvaro::Roadvex::Car& car);
  void emitCar(Watched& w, bool onRoad, float offset);

  platform::Engine& engine_;
  std::vector<Watched> watched_;
  float sinceCarLine_ = 0;
  static inline LevelDrivingStats stats_{};
};

}  // namespace roadvex::app
