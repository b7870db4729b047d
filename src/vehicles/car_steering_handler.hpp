#pragma once
// Turns the steering events into a sideways acceleration of the body across the road (to the
// right of the road's direction for a positive amount), never harder than the car's speed.
#include <cstdint>
#include <memory>

#include "game/tickable.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "track/track_info.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"

namespace roadvex::platform {
class Body;
class SceneObject;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

struct CarSteeringHandlerSettings {
  float steeringResponsiveness = 1.0f;
  std::int32_t maxSearchIndex = 120;
  float maxSpeed = 75.0f;
};

class CarSteeringHandler
    : public CarHandler,
      public IFixedTickable,
      public IInjectProperty<std::shared_ptr<CarEvents>, roadvex::platform::Transform*, std::shared_ptr<TrackInfo>,
                             roadvex::platform::Body*, CarSteeringHandlerSettings> {
 public:
  using Settings = CarSteeringHandlerSettings;
  // Draws the debug arrow along the road (off in shipped builds).
  static inline bool showDebugArrow = false;

  // The car's body; read by the chase camera.
  roadvex::platform::Ref<roadvex::platform::Body> Body;
  roadvex::platform::Ref<roadvex::platform::SceneObject> debugArrow;

  void InjectProperty(std::shared_ptr<CarEvents> carEvents, roadvex::platform::Transform* rotationPivot,
                      std::shared_ptr<TrackInfo> trackInfo, roadvex::platform::Body* body, Settings settings) override;
  void Dispose();
  void FixedTick() override;
  void CheckMidline();

  Vec3 GetCurrentPosition(float ahead) const;
  Vec3 GetCurrentRoadForward() const { return _roadForward; }

  void UpdateDirection(const MoveInputEvent& e) { _steerInput = e.MoveInput(); }
  void MovementChanged(const MovementStateChangedEvent& e);
  void ObjectiveFinished(const ObjectiveFinishedEvent&) { _isActive = false; }
  void InitMidlineIndex(const StartMidlineIndexEvent& e) { _currentMidlineIndex = e.StartMidlineIndex(); }
  void CarReset(const CarResetEvent& e) { _currentMidlineIndex = e.CurrentMidlineIndex(); }

  // An empty object named "DebugArrow" at `pos` with a shaft and a head of unlit cubes in `color`.
  static roadvex::platform::SceneObject* NewDebugArrow(const Vec3& pos, const roadvex::platform::Color& color);

  bool IsActive() const { return _isActive; }
  bool IsSteering() const { return _isSteering; }
  float SteerInput() const { return _steerInput; }
  Vec3 SteerDirection() const { return _steerDirection; }
  std::int32_t CurrentMidlineIndex() const { return _currentMidlineIndex; }
  bool FoundRoad() const { return _foundRoad; }

 private:
  std::shared_ptr<CarEvents> _carEvents;
  roadvex::platform::Transform* _rotationPivot = nullptr;
  std::shared_ptr<TrackInfo> _trackInfo;
  Settings _settings;
  bool _isSteering = false;
  float _steerInput = 0.0f;
  Vec3 _steerDirection{};
  std::int32_t _currentMidlineIndex = 0;
  bool _foundRoad = false;
  Vec3 _roadForward{};
  bool _isActive = false;
};

}  // namespace Kelvaro::Roadvex
