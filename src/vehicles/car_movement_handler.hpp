#pragma once
// The driving model of every car: each physics step it locates the car on the midline, blends the
// road's direction with the car's heading (and, when enabled, two road-keeping corrections), pushes
// the body along the result with a speed made of a base value, two fading boosts and a recovering
// penalty, and caps the body's speed.
#include <array>
#include <cstdint>
#include <memory>

#include "game/tickable.hpp"
#include "platform/core/animation_curve.hpp"
#include "platform/core/engine_object.hpp"
#include "track/track_info.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"
#include "vehicles/yaw_only.hpp"

namespace roadvex::platform {
class Body;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

struct CarMovementHandlerSettings {
  float manualDrag = 0.96f;
  float movementSpeed = 3.0f;
  float bumpedSpeedBoost = 5.0f;
  float speedBoostFallofSpeed = 2.0f;
  float catchupFallofSpeed = 1.0f;
  float speedAcceleration = 1.0f;
  std::int32_t maxSearchIndex = 120;
  float offRoadThreshold = 3.0f;
  float playerAutoSteeringStrength = 0.5f;
  bool autoCorrectToRoad = false;
  roadvex::platform::KeyedCurve speedLineCurve;
  float maxSpeed = 50.0f;
  float distanceFromMidLine = 4.0f;
};

class CarMovementHandler
    : public CarHandler,
      public IFixedTickable,
      public IInjectProperty<std::shared_ptr<CarEvents>, roadvex::platform::Body*, std::shared_ptr<TrackInfo>,
                             roadvex::platform::Transform*, CarType, CarMovementHandlerSettings> {
 public:
  using Settings = CarMovementHandlerSettings;
  static constexpr std::array<float, 4> kLaneDistances = {-3.0f, -0.5f, 0.5f, 3.0f};
  // Below this body speed (units per second) a car pushes along where it wants to go, never along
  // its own motion.
  static constexpr float kMinSpeedToKeepMotion = 2.0f;

  void InjectProperty(std::shared_ptr<CarEvents> carEvents, roadvex::platform::Body* body,
                      std::shared_ptr<TrackInfo> trackInfo, roadvex::platform::Transform* rotationPivot,
                      CarType carType, Settings settings) override;
  void Dispose();
  void FixedTick() override;

  void CheckMidline();
  void MoveCar();

  void ObjectiveFinished(const ObjectiveFinishedEvent&);
  void CarBumped(const CarBumpedEvent& e);
  void SpeedCatchup(const CatchupEvent& e);
  void OnCarDestroyed(const CarDestroyedEvent&);
  void MovementChangedDirection(const MovementChangeDirectionEvent&);
  void MovementBonusInjection(const MovementBonusInjectionEvent& e);
  void SetSpeedLineRef(const SpeedLineReference& e);
  void PoolVehicle(const PoolVehicleEvent& e);
  void MovementDecrease(const MovementDecreaseEvent& e);
  void InitMidlineIndex(const StartMidlineIndexEvent& e);
  void CarReset(const CarResetEvent& e);

  // Read access for the chase camera, tests and diagnostics.
  bool IsActive() const { return _isActive; }
  std::int32_t CurrentMidlineIndex() const { return _currentMidlineIndex; }
  bool FoundRoad() const { return _foundRoad; }
  Vec3 RoadForward() const { return _roadForward; }
  float MovementSpeed() const { return _movementSpeed; }
  float BumpSpeedBoost() const { return _bumpSpeedBoost; }
  float CatchupSpeedBoost() const { return _catchupSpeedBoost; }
  float SpeedDecrease() const { return _speedDecrease; }
  bool MoveWrongWay() const { return _moveWrongWay; }
  float DistanceFromMidLine() const { return _distanceFromMidLine; }
  const Settings& settings() const { return _settings; }

 private:
  std::shared_ptr<CarEvents> _carEvents;
  roadvex::platform::Ref<roadvex::platform::Body> _body;
  roadvex::platform::Transform* _carTransform = nullptr;
  roadvex::platform::Transform* _rotationPivot = nullptr;
  std::shared_ptr<TrackInfo> _trackInfo;
  Settings _settings;
  CarType _carType = CarType::Player;
  std::int32_t _currentMidlineIndex = 0;
  bool _foundRoad = false;
  Vec3 _roadForward{};
  float _movementSpeed = 0.0f;
  float _maxSpeed = 0.0f;
  float _bumpSpeedBoost = 0.0f;
  float _catchupSpeedBoost = 0.0f;
  float _speedDecrease = 0.0f;
  bool _isActive = false;
  bool _moveWrongWay = false;
  roadvex::platform::Ref<GameScreen> _gameScreen;
  float _distanceFromMidLine = 0.0f;
  float _startYpos = 0.0f;
  float _spawnForceDelay = 0.0f;
  YawKeeper _yawKeeper;
};

}  // namespace Kelvaro::Roadvex
