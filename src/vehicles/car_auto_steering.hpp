#pragma once
// Steering for the computer's cars: sweeps three boxes ahead every physics step (one batch) and steers away
// from the nearest car in front; while nothing is in front it weaves at random intervals toward
// the midline a few points ahead. Raises the same steering events as the player's finger. It
// forecasts its sweeps to the physics world, which runs them beside the other cars' ones.
#include <array>
#include <cstdint>
#include <memory>

#include "game/tickable.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/physics/sweep_forecast.hpp"
#include "track/track_info.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"

namespace roadvex::platform {
class Body;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

struct CarAutoSteeringSettings {
  float collisionDistance = 0.0f;
  float minSteeringForce = 0.0f;
  float maxSteeringForce = 0.0f;
  float rayOriginOffset = 0.0f;
  float raySpacing = 1.0f;
  std::uint32_t carLayerMask = 0;
  float minRandomSteeringDelay = 0.25f;
  float maxRandomSteeringDelay = 2.0f;
  float minRandomSteeringTime = 0.2f;
  float maxRandomSteeringTime = 0.6f;
  std::int32_t maxSearchIndex = 120;
};

class CarAutoSteering
    : public CarHandler,
      public IFixedTickable,
      public ITickable,
      public roadvex::platform::SweepForecast,
      public IInjectProperty<std::shared_ptr<CarEvents>, std::shared_ptr<TrackInfo>, roadvex::platform::Body*,
                             CarAutoSteeringSettings> {
 public:
  using Settings = CarAutoSteeringSettings;
  static constexpr int kMaxHits = 10;
  static constexpr int kLanes = 3;

  roadvex::platform::Ref<roadvex::platform::Body> Body;
  // The hits of the last sweeps: kMaxHits per lane, left, middle and right.
  std::array<roadvex::platform::RaycastHit, kLanes * kMaxHits> hitResults{};

  void InjectProperty(std::shared_ptr<CarEvents> carEvents, std::shared_ptr<TrackInfo> trackInfo,
                      roadvex::platform::Body* body, Settings settings) override;
  void Dispose();
  void Tick() override;
  void FixedTick() override;
  // The sweeps CheckForVehicles will make this step, from the car's placement now.
  bool forecastSweeps(roadvex::platform::SweepRequest& request) override;

  void CheckMidline();
  void CheckForVehicles();
  void RandomizedSteering();

  void ObjectiveFinished(const ObjectiveFinishedEvent&) { _isActive = false; }
  void InitMidlineIndex(const StartMidlineIndexEvent& e) { _currentMidlineIndex = e.StartMidlineIndex(); }
  void CarReset(const CarResetEvent& e) { _currentMidlineIndex = e.CurrentMidlineIndex(); }

  bool IsActive() const { return _isActive; }
  bool IsAvoidingCar() const { return _isAvoidingCar; }
  bool IsRandomlySteering() const { return _isRandomlySteering; }
  bool HitDetected() const { return _hitDetected; }
  float RandomSteeringDelay() const { return _randomSteeringDelay; }
  float RandomSteeringTime() const { return _randomSteeringTime; }
  std::int32_t CurrentMidlineIndex() const { return _currentMidlineIndex; }
  Vec3 RoadForward() const { return _roadForward; }
  const Settings& settings() const { return _settings; }

 private:
  // Where the lanes' sweeps start (beside the car, then ahead of it) and the car's placement they
  // come from.
  struct Lanes {
    std::array<Vec3, kLanes> starts;
    Vec3 forward, position;
  };
  // The lanes from the car's placement now: worked out once per placement (the forecast and the
  // sweeps of a step usually see the same one), again whenever the transform's placement changed.
  const Lanes& CurrentLanes();

  std::shared_ptr<CarEvents> _carEvents;
  std::shared_ptr<TrackInfo> _trackInfo;
  roadvex::platform::Transform* _carTransform = nullptr;
  Settings _settings;
  bool _isActive = false;
  std::int32_t _currentMidlineIndex = 0;
  bool _foundRoad = false;
  Vec3 _roadForward{};
  bool _hitDetected = false;
  bool _isAvoidingCar = false;
  Vec3 _boxHalfExtents{};
  Lanes _lanes{};
  bool _lanesKnown = false;
  std::uint64_t _lanesPlacement = 0;
  bool _isRandomlySteering = false;
  float _timeSinceLastRandomSteering = 0.0f;
  float _randomSteeringDelay = 0.0f;
  float _randomSteeringTimer = 0.0f;
  float _randomSteeringTime = 0.0f;
};

}  // namespace Kelvaro::Roadvex
