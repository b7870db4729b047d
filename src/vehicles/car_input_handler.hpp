#pragma once
// The player's steering input. The finger: a touch starts steering, the horizontal travel since
// touch-down (a fraction of the screen width, clamped to ±1, times the steering sensitivity) is the
// amount, lifting the finger stops steering. Without a finger down, the steering keys act as a drag
// of kKeyDragFraction of the width, reached over kKeyRampSeconds so that a tap gives a small
// correction, and the controller's left stick as a drag of up to kStickDragFraction.
#include <cstdint>
#include <memory>

#include "game/tickable.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"

namespace Kelvaro::Roadvex {

class CarInputHandler : public CarHandler, public ITickable, public IInjectProperty<std::shared_ptr<CarEvents>> {
 public:
  static constexpr float kKeyDragFraction = 0.25f;
  static constexpr float kKeyRampSeconds = 0.15f;
  static constexpr float kStickDragFraction = 0.35f;

  void InjectProperty(std::shared_ptr<CarEvents> carEvents) override;
  void Dispose();
  void Tick() override;

  void ObjectiveFinished(const ObjectiveFinishedEvent&) { _isActive = false; }

  bool IsActive() const { return _isActive; }
  std::int32_t ScreenWidth() const { return _screenWidth; }

 private:
  // The keys' drag as a fraction of the width, ramped toward the held direction.
  float KeyTravel(float seconds);

  std::shared_ptr<CarEvents> _carEvents;
  bool _isActive = false;
  bool _movedLastFrame = false;
  std::int32_t _screenWidth = 0;
  float _inputStartPosition = 0.0f;
  bool _pointerLastFrame = false;
  float _keyRamp = 0.0f;  // -1 to 1: share of the keys' full drag reached
};

}  // namespace Kelvaro::Roadvex
