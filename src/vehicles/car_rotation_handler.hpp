/*
 * Holds the state that links car events to the per-frame rotation: the small inline handlers only
 * record input or activity, and Tick is where they take effect.
 */
#pragma once
// Turns the car's rotation pivot every frame toward the direction the body moves, swung further by
// an oversteer angle while steering hard, and keeps the pivot (and a car thrown upward) level.
#include <memory>

#include "game/tickable.hpp"
#include "platform/core/engine_object.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"
#include "vehicles/yaw_only.hpp"

namespace roadvex::platform {
class Body;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

struct CarRotationHandlerSettings {
  // Multiplied by the frame time to give the slerp fraction, so the default of 0 leaves the pivot
  // unturned; real settings must supply a value.
  float rotationSpeed = 0.0f;
  float overSteerAngle = 0.0f;
  // Factor lost per second: at 10 a full oversteer is gone in 0.1 s.
  float oversteerRecoverySpeed = 10.0f;
};

class CarRotationHandler
    : public CarHandler,
      public ITickable,
      public IInjectProperty<std::shared_ptr<CarEvents>, roadvex::platform::Body*, roadvex::platform::Transform*,
                             CarRotationHandlerSettings> {
 public:
  using Settings = CarRotationHandlerSettings;

  void InjectProperty(std::shared_ptr<CarEvents> carEvents, roadvex::platform::Body* body,
                      roadvex::platform::Transform* rotationPivot, Settings settings) override;
  void Dispose();
  void Tick() override;

  void ObjectiveFinished(const ObjectiveFinishedEvent&) { _isActive = false; }
  void MoveInput(const MoveInputEvent& e) { _steerInput = e.MoveInput(); }
  void MoveInputChanged(const MovementStateChangedEvent& e) {
    // Clears the input when movement ends, as the last value would otherwise keep swinging the
    // pivot.
    if (!e.StartedMoving()) _steerInput = 0.0f;
  }
  void OnCarDestroyed(const CarDestroyedEvent&) { _isActive = false; }
  void PoolVehicle(const PoolVehicleEvent&) { _isActive = true; }

  bool IsActive() const { return _isActive; }
  float SteerInput() const { return _steerInput; }
  float OverSteerFactor() const { return _overSteerFactor; }

 private:
  std::shared_ptr<CarEvents> _carEvents;
  roadvex::platform::Ref<roadvex::platform::Body> _body;
  // Not owned, so it must outlive the ticking of this handler.
  roadvex::platform::Transform* _rotationPivot = nullptr;
  Settings _settings;
  float _steerInput = 0.0f;
  // Stays between 0 and 1, and scales the oversteer angle.
  float _overSteerFactor = 0.0f;
  bool _isActive = false;
  YawKeeper _bodyYaw, _pivotYaw;
};

}  // namespace Kelvaro::Roadvex
