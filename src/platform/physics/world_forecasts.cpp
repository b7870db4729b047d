// Forecast sweeps of PhysicsWorld: at the start of a physics step every registered forecast names
// its batch of box sweeps, the world sweeps them all across its query threads (each thread with a
// dispatcher and buffers of its own; the world is only read meanwhile), and boxSweepAllMany hands
// out the stored answers to calls that match a forecast exactly while nothing a sweep sees has
// changed: no placement taken over, no step, no change of structure, hierarchy, layers or the
// trigger rule.
#include <algorithm>
#include <bit>
#include <thread>

#include "platform/core/scene_object.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/sweep_forecast.hpp"
#include "platform/physics/sweep_forecasts.hpp"
#include "platform/physics/sweep_scratch.hpp"

namespace roadvex::platform {

namespace {

constexpr int kMostHelpers = 3;

int defaultHelpers() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 0, kMostHelpers);
}

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool sameBits(const Vec3& a, const Vec3& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }

template <class Batch>
bool matches(const SweepRequest& r, const Batch& b) {
  if (static_cast<std::size_t>(r.centerCount) != b.centers.size() ||
      static_cast<std::size_t>(r.hitsPerSweep) != b.hitsPerSweep || r.layerMask != b.layerMask ||
      !sameBits(r.maxDistance, b.maxDistance) || !sameBits(r.halfExtents, b.halfExtents) ||
      !sameBits(r.direction, b.direction))
    return false;
  for (std::size_t i = 0; i < b.centers.size(); ++i)
    if (!sameBits(r.centers[i], b.centers[i])) return false;
  return true;
}

}  // namespace

SweepForecast::~SweepForecast() { forecastIn(nullptr); }

void SweepForecast::forecastIn(PhysicsWorld* world) {
  if (world == world_) return;
  if (world_) world_->removeForecast(*this);
  if (world) world->addForecast(*this);
}

void PhysicsWorld::addForecast(SweepForecast& f) {
  f.world_ = this;
  forecasts_->sources.push_back(&f);
  forecasts_->valid = false;
}

void PhysicsWorld::removeForecast(SweepForecast& f) {
  std::erase(forecasts_->sources, &f);
  f.world_ = nullptr;
  forecasts_->valid = false;
}

void PhysicsWorld::setQueryThreads(int helpers) {
  helpers = std::clamp(helpers, 0, 16);
  if (helpers == forecasts_->helpers) return;
  Forecasts& f = *forecasts_;
  f.workers.reset();
  f.helperLanes.clear();
  f.lanes.assign(1, sweep_.get());
  for (int i = 0; i < helpers; ++i) {
    f.helperLanes.push_back(SweepScratch::withOwnDispatcher(*sweep_->dispatcher));
    f.lanes.push_back(f.helperLanes.back().get());
  }
  f.helpers = helpers;
  if (helpers > 0) f.workers = std::make_unique<QueryWorkers>(helpers);
}

QueryWorkers* PhysicsWorld::queryWorkers() {
  if (forecasts_->helpers < 0) setQueryThreads(defaultHelpers());
  return forecasts_->workers.get();
}

int PhysicsWorld::queryThreads() const { return forecasts_->helpers < 0 ? defaultHelpers() : forecasts_->helpers; }
std::uint64_t PhysicsWorld::forecastAnswers() const { return forecasts_->answered; }
std::uint64_t PhysicsWorld::sweepsAsked() const { return forecasts_->asked; }

void PhysicsWorld::onFixedStepStart() {
  Forecasts& f = *forecasts_;
  f.valid = false;
  // Sweeps would take placements over first: nothing to forecast from.
  if (f.sources.empty() || autoSync_ || !bodiesResolved()) return;
  queryWorkers();
  if (f.slots.size() < f.sources.size()) f.slots.resize(f.sources.size());
  f.jobs.clear();
  for (std::size_t i = 0; i < f.sources.size(); ++i) {
    Forecasts::Slot& slot = f.slots[i];
    SweepRequest& r = slot.request;
    slot.ready = f.sources[i]->forecastSweeps(r) && r.centerCount > 0 && r.centerCount <= SweepRequest::kMaxCenters &&
                 r.hitsPerSweep > 0;
    if (!slot.ready) continue;
    const auto size = static_cast<std::size_t>(r.centerCount * r.hitsPerSweep);
    if (slot.hits.size() < size) slot.hits.resize(size);
    f.jobs.push_back(static_cast<int>(i));
  }
  auto sweep = [&](int job, int lane) {
    Forecasts::Slot& slot = f.slots[static_cast<std::size_t>(f.jobs[static_cast<std::size_t>(job)])];
    const SweepRequest& r = slot.request;
    const auto count = static_cast<std::size_t>(r.centerCount);
    const SweepBatch batch{std::span<const Vec3>(r.centers.data(), count), r.halfExtents, r.direction,
                           r.maxDistance, r.layerMask, static_cast<std::size_t>(r.hitsPerSweep)};
    std::fill(slot.counts.begin(), slot.counts.end(), 0);
    sweepBatch(*f.lanes[static_cast<std::size_t>(lane)], batch,
               std::span<RaycastHit>(slot.hits.data(), count * batch.hitsPerSweep),
               std::span<int>(slot.counts.data(), count));
  };
  if (f.workers) f.workers->run(static_cast<int>(f.jobs.size()), sweep);
  else
    for (std::size_t j = 0; j < f.jobs.size(); ++j) sweep(static_cast<int>(j), 0);
  f.generation = queryGeneration_;
  f.hierarchy = Transform::hierarchyVersion;
  f.layers = SceneObject::layerVersion();
  f.cursor = 0;
  f.valid = true;
}

bool PhysicsWorld::answerFromForecast(const SweepBatch& batch, std::span<RaycastHit> hits, std::span<int> counts) {
  Forecasts& f = *forecasts_;
  ++f.asked;
  if (!f.valid || structureDirty_ || autoSync_ || f.generation != queryGeneration_ ||
      f.hierarchy != Transform::hierarchyVersion || f.layers != SceneObject::layerVersion())
    return false;
  const std::size_t n = f.sources.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (f.cursor + k) % n;
    const Forecasts::Slot& slot = f.slots[i];
    if (!slot.ready || !matches(slot.request, batch)) continue;
    // As the sweep itself: the first counts[s] hits of each part are written, the rest untouched.
    for (std::size_t s = 0; s < batch.centers.size(); ++s) {
      const auto count = static_cast<std::size_t>(slot.counts[s]);
      std::copy_n(slot.hits.begin() + static_cast<std::ptrdiff_t>(s * batch.hitsPerSweep), count,
                  hits.begin() + static_cast<std::ptrdiff_t>(s * batch.hitsPerSweep));
      counts[s] = slot.counts[s];
    }
    f.cursor = i + 1;
    ++f.answered;
    return true;
  }
  return false;
}

}  // namespace roadvex::platform
