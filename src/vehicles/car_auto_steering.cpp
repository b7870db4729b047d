/*
 * Turns sweep hits and random timers into steering events on the car's bus. FixedTick first
 * refreshes the midline index and road direction, then sweeps for cars ahead; Tick runs the
 * weaving timers each frame, and a weave picks its side from that index and direction. The flags
 * _isAvoidingCar and _isRandomlySteering keep the two modes apart: no weave starts during
 * avoidance, and no sweep is made during a weave. Both ticks do nothing until InjectProperty has
 * run, and again after the objective is finished.
 */
#include "vehicles/car_auto_steering.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "platform/core/engine_random.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_world.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::EngineRandom;
using roadvex::platform::Physics;
using roadvex::platform::Time;
namespace fmath = roadvex::platform::fmath;

// Needs a non-null bus; a null body or track is accepted and leaves FixedTick idle.
void CarAutoSteering::InjectProperty(std::shared_ptr<CarEvents> carEvents, std::shared_ptr<TrackInfo> trackInfo,
                                     roadvex::platform::Body* body, Settings settings) {
  _carEvents = std::move(carEvents);
  _trackInfo = std::move(trackInfo);
  Body.reset(body);
  _carTransform = body ? &body->transform() : nullptr;
  _settings = settings;
  _randomSteeringDelay = EngineRandom::range(_settings.minRandomSteeringDelay, _settings.maxRandomSteeringDelay);
  _boxHalfExtents = Vec3{_settings.raySpacing, _settings.raySpacing, _settings.raySpacing};
  // The cached lanes are keyed by placement version alone, so they are dropped here in case the
  // transform is a different one.
  _lanesKnown = false;
  _isActive = true;
  // Subscribe does not look for duplicates, so a second injection on the same bus without Dispose
  // would deliver each event twice.
  _carEvents->Subscribe<&CarAutoSteering::ObjectiveFinished>(this);
  _carEvents->Subscribe<&CarAutoSteering::InitMidlineIndex>(this);
  _carEvents->Subscribe<&CarAutoSteering::CarReset>(this);
  forecastIn(roadvex::platform::PhysicsWorld::current());
}

void CarAutoSteering::Dispose() {
  forecastIn(nullptr);
  // A handler that was never injected has no bus and nothing to unsubscribe.
  if (!_carEvents) return;
  _carEvents->Unsubscribe<&CarAutoSteering::ObjectiveFinished>(this);
  _carEvents->Unsubscribe<&CarAutoSteering::InitMidlineIndex>(this);
  _carEvents->Unsubscribe<&CarAutoSteering::CarReset>(this);
}

void CarAutoSteering::FixedTick() {
  if (!_isActive || !_carTransform || !Body.get() || !_trackInfo) return;
  // Runs during a weave too, so the index and road direction stay current while the sweeps are
  // paused.
  CheckMidline();
  if (!_isRandomlySteering) CheckForVehicles();
}

void CarAutoSteering::CheckMidline() {
  const Vec3 pos = _carTransform->position();
  _foundRoad = _trackInfo->FindIndexOnRoad(_currentMidlineIndex, pos, _settings.maxSearchIndex);
  const auto count = static_cast<std::int32_t>(_trackInfo->midline.size());
  // Wraps by one lap: with 500 points, index 503 becomes 3.
  if (_currentMidlineIndex >= count) _currentMidlineIndex -= count;
  _roadForward = _foundRoad ? _trackInfo->GetRoadForward(_currentMidlineIndex, pos, 12.0f) : Vec3{};
}

const CarAutoSteering::Lanes& CarAutoSteering::CurrentLanes() {
  const std::uint64_t placement = _carTransform->placementVersion();
  if (_lanesKnown && placement == _lanesPlacement) return _lanes;
  const Vec3 forward = _carTransform->forward();
  const Vec3 right = _carTransform->right();
  const Vec3 pos = _carTransform->position();
  const std::array<Vec3, kLanes> origins = {pos - right * _settings.raySpacing, pos, pos + right * _settings.raySpacing};
  _lanes.forward = forward;
  _lanes.position = pos;
  // With raySpacing 1 and rayOriginOffset 2 the starts lie 1 left, 0 and 1 right of the car, all 2
  // ahead. The boxes have half extent 1, so neighbours overlap and leave no gap between lanes.
  for (std::size_t lane = 0; lane < _lanes.starts.size(); ++lane)
    _lanes.starts[lane] = origins[lane] + forward * _settings.rayOriginOffset;
  _lanesKnown = true;
  _lanesPlacement = placement;
  return _lanes;
}

bool CarAutoSteering::forecastSweeps(roadvex::platform::SweepRequest& request) {
  static_assert(kLanes <= roadvex::platform::SweepRequest::kMaxCenters);
  // These are the conditions under which FixedTick skips its sweeps, so none are forecast that
  // would not be made. The request below must keep the same starts, extents, direction, distance
  // and mask as CheckForVehicles; change both together.
  if (!_isActive || _isRandomlySteering || !_carTransform || !Body.get() || !_trackInfo) return false;
  const Lanes& lanes = CurrentLanes();
  std::copy(lanes.starts.begin(), lanes.starts.end(), request.centers.begin());
  request.centerCount = kLanes;
  request.halfExtents = _boxHalfExtents;
  request.direction = lanes.forward;
  request.maxDistance = _settings.collisionDistance;
  request.layerMask = _settings.carLayerMask;
  request.hitsPerSweep = kMaxHits;
  return true;
}

void CarAutoSteering::CheckForVehicles() {
  const Lanes& lanes = CurrentLanes();
  const Vec3 forward = lanes.forward;
  const Vec3 pos = lanes.position;
  const std::array<Vec3, kLanes>& starts = lanes.starts;
  std::array<int, kLanes> counts{};
  Physics::boxSweepAllMany(starts, _boxHalfExtents, forward, _settings.collisionDistance, _settings.carLayerMask,
                           hitResults, counts);
  _hitDetected = false;
  float best = _settings.collisionDistance;
  float side = 0.0f;
  for (std::size_t lane = 0; lane < starts.size(); ++lane) {
    for (int i = 0; i < counts[lane]; ++i) {
      // Each lane owns a fixed block of kMaxHits slots, filled or not: lane 2, hit 3 is slot 23.
      const auto& hit = hitResults[lane * kMaxHits + static_cast<std::size_t>(i)];
      _hitDetected = true;
      // One minimum runs across all lanes, so a single nearest hit decides the side; on equal
      // distances the earlier one stays.
      if (hit.distance < best) {
        best = hit.distance;
        side = pos.x < hit.point.x ? -1.0f : 1.0f;
      }
    }
  }
  if (_hitDetected) {
    // The start event goes out once per avoidance and before the first input; later steps with a
    // hit send only the input.
    if (!_isAvoidingCar) {
      _carEvents->TriggerEvent(MovementStateChangedEvent(true));
      _isAvoidingCar = true;
    }
    // A zero sweep length would divide by zero: treat every hit as touching.
    const float ratio = _settings.collisionDistance > 0.0f ? fmath::clamp01(best / _settings.collisionDistance) : 0.0f;
    const float amount =
        side * (_settings.minSteeringForce + (_settings.maxSteeringForce - _settings.minSteeringForce) * ratio);
    _carEvents->TriggerEvent(MoveInputEvent(amount));
  } else if (_isAvoidingCar) {
    _carEvents->TriggerEvent(MovementStateChangedEvent(false));
    _isAvoidingCar = false;
  }
}

void CarAutoSteering::Tick() {
  // Both weaving timers stand still during avoidance and go on from where they were afterwards.
  if (!_isActive || _hitDetected || _isAvoidingCar || !_carTransform) return;
  const float dt = Time::deltaTime();
  if (_isRandomlySteering) {
    _randomSteeringTimer += dt;
    if (_randomSteeringTimer >= _randomSteeringTime) {
      _isRandomlySteering = false;
      _carEvents->TriggerEvent(MovementStateChangedEvent(false));
      _randomSteeringTimer = 0.0f;
    }
    return;
  }
  // Reached only outside a weave, so the delay counts from the end of the last one: a 0.4 s weave
  // with a 1.5 s delay puts about 1.9 s between starts.
  _timeSinceLastRandomSteering += dt;
  if (_timeSinceLastRandomSteering > _randomSteeringDelay) {
    _timeSinceLastRandomSteering = 0.0f;
    _randomSteeringDelay = EngineRandom::range(_settings.minRandomSteeringDelay, _settings.maxRandomSteeringDelay);
    _randomSteeringTime = EngineRandom::range(_settings.minRandomSteeringTime, _settings.maxRandomSteeringTime);
    _isRandomlySteering = true;
    _carEvents->TriggerEvent(MovementStateChangedEvent(true));
    // The only input of this weave; no other is sent from here until the end event.
    RandomizedSteering();
  }
}

void CarAutoSteering::RandomizedSteering() {
  if (!_trackInfo) return;
  const Vec3 toMid = Unit3(_trackInfo->GetMidlinePoint(_currentMidlineIndex, 6.0f) - _carTransform->position());
  const float r = EngineRandom::range(_settings.minSteeringForce, _settings.maxSteeringForce);
  const float strength =
      _settings.minSteeringForce + (_settings.maxSteeringForce - _settings.minSteeringForce) * fmath::clamp01(r);
  // Y part of the cross product of road direction and direction to the midline. With the road
  // along +z and the midline toward +x, c is positive and so is the input; zero counts as
  // negative.
  const float c = toMid.x * _roadForward.z - toMid.z * _roadForward.x;
  _carEvents->TriggerEvent(MoveInputEvent(c > 0.0f ? strength : -strength));
}

}  // namespace Kelvaro::Roadvex
