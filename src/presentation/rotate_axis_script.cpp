/*
 * Adds speed times frame time to a running angle and writes the result over the object's local
 * rotation.
 */
#include "presentation/rotate_axis_script.hpp"

#include "presentation/decor_random.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void RotateAxisScript::onStart() { angle = DecorRandom::Range(0.0f, 1.0f) * 360.0f; }

void RotateAxisScript::onUpdate() {
  angle += Time::deltaTime() * speed;
  // The axis is multiplied into Euler angles, so (0, 1, 0) at 90 gives a yaw of 90.
  transform().setLocalEulerAngles(axis * angle);
}

}  // namespace Kelvaro::Roadvex
