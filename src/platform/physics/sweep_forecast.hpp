#pragma once
// Box sweeps known before the components' physics step. A forecast registered with a world is
// asked at the start of every physics step for the batch of sweeps (as Physics::boxSweepAllMany
// takes them) it is going to make during that step; the world runs all forecast batches at once
// across its query threads. A later boxSweepAllMany whose inputs are exactly those of a forecast,
// while nothing a sweep sees has changed, takes the forecast's results, which are the ones the call
// would have computed. Any other call sweeps as before: a wrong forecast costs time, never a
// different answer.
#include <array>
#include <cstdint>

#include "platform/core/math.hpp"

namespace roadvex::platform {

class PhysicsWorld;

struct SweepRequest {
  static constexpr int kMaxCenters = 4;
  std::array<Vec3, kMaxCenters> centers{};
  int centerCount = 0;
  Vec3 halfExtents;
  Vec3 direction;
  float maxDistance = 0;
  std::uint32_t layerMask = 0;
  // Size of each sweep's part of the hit buffer the call will pass.
  int hitsPerSweep = 0;
};

class SweepForecast {
 public:
  SweepForecast() = default;
  SweepForecast(const SweepForecast&) = delete;
  SweepForecast& operator=(const SweepForecast&) = delete;
  virtual ~SweepForecast();

  // Fills `request` with the sweeps this step will ask for; false when it will ask for none.
  // Called on the world's thread while the world stands still: it must not change the world, nor
  // register or remove forecasts.
  virtual bool forecastSweeps(SweepRequest& request) = 0;

  // Registers with `world`, leaving any world it was registered with; null only leaves. A world
  // that goes away first lets its forecasts go.
  void forecastIn(PhysicsWorld* world);
  PhysicsWorld* forecastWorld() const { return world_; }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace roadvex::platform
