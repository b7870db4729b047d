#include "vehicles/car_input_handler.hpp"

#include "game/zel_game_globals.hpp"
#include "platform/core/device.hpp"
#include "platform/core/math.hpp"
#include "platform/input/input.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Input;

void CarInputHandler::InjectProperty(std::shared_ptr<CarEvents> carEvents) {
  _carEvents = std::move(carEvents);
  _screenWidth = static_cast<std::int32_t>(roadvex::platform::Device::screenSize().x);
  _isActive = true;
  _carEvents->Subscribe<&CarInputHandler::ObjectiveFinished>(this);
}

void CarInputHandler::Dispose() {
  if (_carEvents) _carEvents->Unsubscribe<&CarInputHandler::ObjectiveFinished>(this);
}

void CarInputHandler::Tick() {
  if (!_isActive || !_carEvents) return;
  const bool pressed = Input::pointerHeld();
  const float x = Input::pointerPosition().x;
  if (pressed != _movedLastFrame) {
    _carEvents->TriggerEvent(MovementStateChangedEvent(pressed));
    _movedLastFrame = pressed;
    _inputStartPosition = x;
  }
  if (!pressed) return;
  // A zero width (no screen known) gives no steering rather than a division by zero.
  const float travel = _screenWidth > 0 ? (x - _inputStartPosition) / static_cast<float>(_screenWidth) : 0.0f;
  const float amount = roadvex::platform::fmath::clamp(travel, -1.0f, 1.0f) * ZelGameGlobals::steeringSensitivity;
  _carEvents->TriggerEvent(MoveInputEvent(amount));
}

}  // namespace Kelvaro::Roadvex
