#pragma once
// The player's finger as steering: a touch starts steering, the horizontal travel since touch-down
// (a fraction of the screen width, clamped to ±1, times the steering sensitivity) is the amount,
// lifting the finger stops steering.
#include <cstdint>
#include <memory>

#include "game/tickable.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"

namespace Kelvaro::Roadvex {

class CarInputHandler : public CarHandler, public ITickable, public IInjectProperty<std::shared_ptr<CarEvents>> {
 public:
  void InjectProperty(std::shared_ptr<CarEvents> carEvents) override;
  void Dispose();
  void Tick() override;

  void ObjectiveFinished(const ObjectiveFinishedEvent&) { _isActive = false; }

  bool IsActive() const { return _isActive; }
  std::int32_t ScreenWidth() const { return _screenWidth; }

 private:
  std::shared_ptr<CarEvents> _carEvents;
  bool _isActive = false;
  bool _movedLastFrame = false;
  std::int32_t _screenWidth = 0;
  float _inputStartPosition = 0.0f;
};

}  // namespace Kelvaro::Roadvex
