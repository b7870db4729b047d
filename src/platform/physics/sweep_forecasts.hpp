#pragma once
// The forecast sweeps of a world's current physics step (internal to the physics library).
#include <memory>
#include <vector>

#include "platform/physics/physics_world.hpp"
#include "platform/physics/query_workers.hpp"
#include "platform/physics/sweep_forecast.hpp"
#include "platform/physics/sweep_scratch.hpp"

namespace roadvex::platform {

struct PhysicsWorld::Forecasts {
  // One forecast's batch and its answers.
  struct Slot {
    SweepRequest request;
    std::vector<RaycastHit> hits;
    std::array<int, SweepRequest::kMaxCenters> counts{};
    bool ready = false;
  };
  std::vector<SweepForecast*> sources;  // registration order
  std::vector<Slot> slots;              // slots[i] answers sources[i]
  std::vector<int> jobs;                // slots to sweep this step
  std::size_t cursor = 0;               // where the next lookup starts (calls come in forecast order)
  // What the answers were computed against.
  std::uint64_t generation = 0, hierarchy = 0, layers = 0;
  bool valid = false;
  int helpers = -1;  // -1: not chosen yet
  std::unique_ptr<QueryWorkers> workers;
  std::vector<SweepScratch*> lanes;  // one per thread; lanes[0] is the world's own
  std::vector<std::unique_ptr<SweepScratch>> helperLanes;
  std::uint64_t answered = 0, asked = 0;
};

}  // namespace roadvex::platform
