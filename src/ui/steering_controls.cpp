/*
 * Reads the held keys and the stick, and merges them into one yes-or-no answer in Steering.
 */
#include "ui/steering_controls.hpp"

#include <cmath>

#include "platform/input/input.hpp"

namespace Kelvaro::Roadvex::SteeringControls {
using roadvex::platform::Input;

int KeyDirection() {
  const bool left = Input::keyHeld("Left") || Input::keyHeld("A");
  const bool right = Input::keyHeld("Right") || Input::keyHeld("D");
  return (right ? 1 : 0) - (left ? 1 : 0);
}

float StickDeflection() {
  const float x = Input::axis("LeftX");
  const float beyond = std::fabs(x) - kStickDeadZone;
  if (beyond <= 0) return 0.0f;
  // Rescaling lets the output grow from zero at the dead zone's edge: x = -0.6 gives -(0.4 / 0.8)
  // = -0.5.
  return std::copysign(beyond / (1.0f - kStickDeadZone), x);
}

bool Steering() { return KeyDirection() != 0 || StickDeflection() != 0.0f; }

}  // namespace Kelvaro::Roadvex::SteeringControls
