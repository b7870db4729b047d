#include "vehicles/car_input_handler.hpp"

#include <algorithm>

#include "game/zel_game_globals.hpp"
#include "platform/core/device.hpp"
#include "platform/core/math.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "ui/steering_controls.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Input;
using roadvex::platform::Time;

void CarInputHandler::InjectProperty(std::shared_ptr<CarEvents> carEvents) {
  _carEvents = std::move(carEvents);
  _screenWidth = static_cast<std::int32_t>(roadvex::platform::Device::screenSize().x);
  _isActive = true;
  _carEvents->Subscribe<&CarInputHandler::ObjectiveFinished>(this);
}

void CarInputHandler::Dispose() {
  if (_carEvents) _carEvents->Unsubscribe<&CarInputHandler::ObjectiveFinished>(this);
}

float CarInputHandler::KeyTravel(float seconds) {
  const int direction = SteeringControls::KeyDirection();
  // Turning the other way starts from straight ahead, not from the old side's deflection.
  if (direction == 0 || direction * _keyRamp < 0) _keyRamp = 0;
  const float step = kKeyRampSeconds > 0 ? seconds / kKeyRampSeconds : 1.0f;
  _keyRamp = std::clamp(_keyRamp + static_cast<float>(direction) * step, -1.0f, 1.0f);
  return _keyRamp * kKeyDragFraction;
}

void CarInputHandler::Tick() {
  if (!_isActive || !_carEvents) return;
  const bool pressed = Input::pointerHeld();
  const float x = Input::pointerPosition().x;
  // Real time: the ramp is about the player's hand, not the game's clock.
  const float keys = KeyTravel(Time::unscaledDeltaTime());
  const float stick = SteeringControls::StickDeflection() * kStickDragFraction;
  if (pressed != _pointerLastFrame) {
    _pointerLastFrame = pressed;
    _inputStartPosition = x;
  }
  const bool steering = pressed || keys != 0.0f || stick != 0.0f;
  if (steering != _movedLastFrame) {
    _carEvents->TriggerEvent(MovementStateChangedEvent(steering));
    _movedLastFrame = steering;
  }
  if (!steering) return;
  float travel = keys != 0.0f ? keys : stick;
  // The finger wins over keys and stick. A zero width (no screen known) gives no steering from it
  // rather than a division by zero.
  if (pressed) travel = _screenWidth > 0 ? (x - _inputStartPosition) / static_cast<float>(_screenWidth) : 0.0f;
  const float amount = roadvex::platform::fmath::clamp(travel, -1.0f, 1.0f) * ZelGameGlobals::steeringSensitivity;
  _carEvents->TriggerEvent(MoveInputEvent(amount));
}

}  // namespace Kelvaro::Roadvex
