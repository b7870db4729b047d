/*
 * Swings a car's visual heading after its velocity instead of after the steering input directly.
 * Event handlers store the input and the active flag, and Tick combines them each frame with the
 * body's velocity into a target rotation that the pivot eases toward. InjectProperty has to run
 * before Tick has any effect, and Dispose ends the subscriptions it made.
 */
#include "vehicles/car_rotation_handler.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/math.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "track/track_info.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Quat;
using roadvex::platform::Time;
using roadvex::platform::Transform;

void CarRotationHandler::InjectProperty(std::shared_ptr<CarEvents> carEvents, roadvex::platform::Body* body,
                                        Transform* rotationPivot, Settings settings) {
  _carEvents = std::move(carEvents);
  _body.reset(body);
  _rotationPivot = rotationPivot;
  _settings = settings;
  _carEvents->Subscribe<&CarRotationHandler::ObjectiveFinished>(this);
  _carEvents->Subscribe<&CarRotationHandler::MoveInput>(this);
  _carEvents->Subscribe<&CarRotationHandler::MoveInputChanged>(this);
  _carEvents->Subscribe<&CarRotationHandler::OnCarDestroyed>(this);
  _carEvents->Subscribe<&CarRotationHandler::PoolVehicle>(this);
  _isActive = true;
}

void CarRotationHandler::Dispose() {
  if (!_carEvents) return;
  _carEvents->Unsubscribe<&CarRotationHandler::ObjectiveFinished>(this);
  _carEvents->Unsubscribe<&CarRotationHandler::MoveInput>(this);
  _carEvents->Unsubscribe<&CarRotationHandler::MoveInputChanged>(this);
  _carEvents->Unsubscribe<&CarRotationHandler::OnCarDestroyed>(this);
  _carEvents->Unsubscribe<&CarRotationHandler::PoolVehicle>(this);
}

void CarRotationHandler::Tick() {
  roadvex::platform::Body* body = _body.get();
  if (!_isActive || !body || !_rotationPivot) return;
  const Vec3 v = body->velocity();
  const Vec3 dir = Unit3(v);
  // The direction has unit length, so 0.2 is a climb of about 11.5 degrees. Above that the pivot
  // is not steered and the oversteer factor does not recover.
  if (Vec3::dot(dir, Vec3::up()) > 0.2f) {
    _bodyYaw.Apply(body->transform());
  } else {
    // A nearly still body has no reliable direction to look along, so the pivot keeps its
    // rotation.
    if (v.length() <= 0.1f) return;
    // Refilled every frame while steering hard, so the decay below only takes hold once the input
    // drops to 0.3 or less.
    if (std::fabs(_steerInput) > 0.3f) _overSteerFactor = 1.0f;
    const float dt = Time::deltaTime();
    // An angle setting of 30 with input 0.5 and a full factor swings the target by 15, on top of
    // the direction of travel.
    const Quat target = YawRotation(_settings.overSteerAngle * _steerInput * _overSteerFactor) *
                        Quat::lookRotation(dir, Vec3::up());
    // The slerp fraction is capped at 1 so that a long frame lands on the target rather than
    // overshooting it.
    _rotationPivot->setRotation(
        Quat::slerp(_rotationPivot->rotation(), target, std::min(1.0f, dt * _settings.rotationSpeed)));
    _overSteerFactor = std::max(0.0f, _overSteerFactor - dt * _settings.oversteerRecoverySpeed);
  }
  _pivotYaw.Apply(*_rotationPivot);
}

}  // namespace Kelvaro::Roadvex
