/*
 * Turns events and track queries into the push that drives one car. InjectProperty wires the
 * object up and must come first. After that, event handlers only change stored state such as the
 * midline index, the boosts and the active flag, apart from a bump's impulse and a revival's
 * rotation and placement. FixedTick then reads that state, first refreshing the road position in
 * CheckMidline and then applying the push in MoveCar. Dispose ends the subscriptions.
 */
#include "vehicles/car_movement_handler.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine_random.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "ui/game_screen.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::EngineRandom;
using roadvex::platform::ForceMode;
using roadvex::platform::Quat;
using roadvex::platform::Time;

namespace {
// Shortens a vector to length g but never lengthens it: length 5 with g = 2 is scaled by 0.4,
// while length 1 is returned as it is. With g = 0 the result is the zero vector.
Vec3 clampTo(const Vec3& v, float g) {
  const float len = v.length();
  return len > g && len > 0.0f ? v * (g / len) : v;
}
float drawLane() {
  // The index has to stay within 0 to 3, so the bound 4 must follow the size of kLaneDistances.
  return CarMovementHandler::kLaneDistances[static_cast<std::size_t>(EngineRandom::range(0, 4))];
}
}  // namespace

// The base speed is not set here: _movementSpeed stays 0 on a new handler until
// MovementBonusInjection arrives.
void CarMovementHandler::InjectProperty(std::shared_ptr<CarEvents> carEvents, roadvex::platform::Body* body,
                                        std::shared_ptr<TrackInfo> trackInfo,
                                        roadvex::platform::Transform* rotationPivot, CarType carType,
                                        Settings settings) {
  _carEvents = std::move(carEvents);
  _body.reset(body);
  _carTransform = body ? &body->transform() : nullptr;
  _trackInfo = std::move(trackInfo);
  _rotationPivot = rotationPivot;
  _carType = carType;
  _settings = std::move(settings);
  _isActive = true;
  if (_carType == CarType::NPC) {
    _distanceFromMidLine = drawLane();
    _startYpos = _carTransform ? _carTransform->position().y : 0.0f;
  } else {
    // Other cars start with a penalty as large as the configured speed, so they pull away
    // gradually. With the defaults, 3 recovers at 1 per second, which takes about 3 seconds. NPC
    // cars skip this.
    _speedDecrease = _settings.movementSpeed;
  }
  // While this delay runs, MoveCar does not let the car keep pushing along its own motion.
  _spawnForceDelay = 0.2f;

  // Each subscription hands over the raw this pointer, so every handler listed here needs its
  // counterpart in Dispose.
  _carEvents->Subscribe<&CarMovementHandler::ObjectiveFinished>(this);
  _carEvents->Subscribe<&CarMovementHandler::CarBumped>(this);
  _carEvents->Subscribe<&CarMovementHandler::SpeedCatchup>(this);
  _carEvents->Subscribe<&CarMovementHandler::OnCarDestroyed>(this);
  _carEvents->Subscribe<&CarMovementHandler::MovementChangedDirection>(this);
  _carEvents->Subscribe<&CarMovementHandler::MovementBonusInjection>(this);
  _carEvents->Subscribe<&CarMovementHandler::SetSpeedLineRef>(this);
  _carEvents->Subscribe<&CarMovementHandler::PoolVehicle>(this);
  _carEvents->Subscribe<&CarMovementHandler::MovementDecrease>(this);
  _carEvents->Subscribe<&CarMovementHandler::InitMidlineIndex>(this);
  _carEvents->Subscribe<&CarMovementHandler::CarReset>(this);
}

// Must run before this object is destroyed, or the event hub would be left with pointers to it.
// Before injection there is nothing to undo and it returns at once.
void CarMovementHandler::Dispose() {
  if (!_carEvents) return;
  _carEvents->Unsubscribe<&CarMovementHandler::ObjectiveFinished>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::CarBumped>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::SpeedCatchup>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::OnCarDestroyed>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::MovementChangedDirection>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::MovementBonusInjection>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::SetSpeedLineRef>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::PoolVehicle>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::MovementDecrease>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::InitMidlineIndex>(this);
  _carEvents->Unsubscribe<&CarMovementHandler::CarReset>(this);
}

// Stops the driving only. The body keeps the velocity it has, because FixedTick simply returns
// from now on.
void CarMovementHandler::ObjectiveFinished(const ObjectiveFinishedEvent&) { _isActive = false; }

void CarMovementHandler::CarBumped(const CarBumpedEvent& e) {
  if (!_isActive) return;
  // Assigned, not added, so a second bump restarts the boost at full strength instead of stacking
  // it.
  _bumpSpeedBoost = _settings.bumpedSpeedBoost;
  if (auto* b = _body.get()) b->addForce(e.ImpactDirection(), ForceMode::Impulse);
}

// Replaces the previous boost. A sender that repeats this each step keeps it topped up, and it
// fades to zero once the events stop.
void CarMovementHandler::SpeedCatchup(const CatchupEvent& e) { _catchupSpeedBoost = e.CatchupSpeed(); }
void CarMovementHandler::OnCarDestroyed(const CarDestroyedEvent&) { _isActive = false; }
// The flag stays set through CarReset and PoolVehicle, which both flip the road direction by it.
void CarMovementHandler::MovementChangedDirection(const MovementChangeDirectionEvent&) { _moveWrongWay = true; }

void CarMovementHandler::MovementBonusInjection(const MovementBonusInjectionEvent& e) {
  // Computed from the settings each time, so bonuses replace each other: 3 with a bonus of 2 gives
  // 5, and a later bonus of 1 gives 4. _maxSpeed only scales the speed lines; the body's cap is
  // _settings.maxSpeed.
  _movementSpeed = _maxSpeed = _settings.movementSpeed + e.SpeedBonus();
}

void CarMovementHandler::SetSpeedLineRef(const SpeedLineReference& e) { _gameScreen.reset(e.GameScreen()); }
void CarMovementHandler::MovementDecrease(const MovementDecreaseEvent& e) { _speedDecrease = e.SpeedDecrease(); }
void CarMovementHandler::InitMidlineIndex(const StartMidlineIndexEvent& e) {
  _currentMidlineIndex = e.StartMidlineIndex();
}

void CarMovementHandler::CarReset(const CarResetEvent& e) {
  _currentMidlineIndex = e.CurrentMidlineIndex();
  if (_trackInfo && _carTransform) {
    // Refreshed at once so that the direction belongs to the new index even before the next
    // CheckMidline.
    _roadForward = _trackInfo->GetRoadForward(_currentMidlineIndex, _carTransform->position(), 12.0f);
    if (_moveWrongWay) _roadForward = -_roadForward;
  }
  _spawnForceDelay = 0.2f;
}

void CarMovementHandler::PoolVehicle(const PoolVehicleEvent& e) {
  _isActive = true;
  _currentMidlineIndex = e.CurrentMidlineIndex();
  if (!_carTransform || !_body.get() || !_trackInfo) return;
  _roadForward = _trackInfo->GetRoadForward(_currentMidlineIndex, _carTransform->position(), 12.0f);
  // The revived car faces the way it drives: along the road, or against it for a wrong-way car
  // (its heading leads its push, so facing backward would send it backward).
  if (_moveWrongWay) _roadForward = -_roadForward;
  if (_roadForward.length() > 1e-5f) _carTransform->setRotation(Quat::lookRotation(_roadForward));
  _spawnForceDelay = 0.2f;
  if (_carType == CarType::NPC) {
    // A revived NPC draws a new lane distance, so it need not keep the one from its previous run.
    _distanceFromMidLine = drawLane();
    const Vec3 p = _carTransform->position();
    if (std::fabs(p.y) > _startYpos + 0.25f) _carTransform->setPosition(Vec3{p.x, _startYpos, p.z});
  }
}

void CarMovementHandler::FixedTick() {
  // These checks also protect CheckMidline and MoveCar, which use the body, its transform and the
  // track unchecked. Call those two directly only after an injection with both present.
  if (!_isActive || !_body.get() || !_trackInfo) return;
  CheckMidline();
  MoveCar();
}

void CarMovementHandler::CheckMidline() {
  const Vec3 pos = _carTransform->position();
  _foundRoad = _trackInfo->FindIndexOnRoad(_currentMidlineIndex, pos, _settings.maxSearchIndex);
  const auto count = static_cast<std::int32_t>(_trackInfo->midline.size());
  // Wraps an index that ran past the end of the closed midline: with 100 points, 103 becomes 3.
  // One subtraction is enough only below twice the count.
  if (_currentMidlineIndex >= count) _currentMidlineIndex -= count;
  // When no road is found the last known direction stays in place, and MoveCar uses it to head
  // back.
  if (_foundRoad) {
    _roadForward = _trackInfo->GetRoadForward(_currentMidlineIndex, pos, 12.0f);
    if (_moveWrongWay) _roadForward = -_roadForward;
  }
}

void CarMovementHandler::MoveCar() {
  roadvex::platform::Body& body = *_body.get();
  const float dt = Time::deltaTime();
  const Vec3 p = _carTransform->position();
  const Vec3 m = _trackInfo->GetMidlinePoint(_currentMidlineIndex, 0.0f);
  // Squared distance, so the limits below are squared as well and no root is needed.
  const float f = (p - m).sqrLength();
  Vec3 r = _roadForward;
  // The road direction's length caps each blend below, so corrections turn the push without
  // strengthening it. While no road direction is known it is 0, and the blends using it come out
  // as zero.
  const float g = r.length();

  // Pushes an NPC outward when it is closer to the midline than its lane: with lane 3, a car 2
  // units away has 4 < 9.
  if (_carType == CarType::NPC && f < _distanceFromMidLine * _distanceFromMidLine && _settings.autoCorrectToRoad)
    r = clampTo(r + Unit3(p - m), g);
  // The opposite correction pulls any car back once it reaches the threshold, by default 3 units.
  if (f >= _settings.offRoadThreshold * _settings.offRoadThreshold && _settings.autoCorrectToRoad)
    r = clampTo(r + Unit3(m - p), g);
  if (_carType != CarType::Enemy && _rotationPivot) {
    const Vec3 h = _rotationPivot->forward();
    r = clampTo(h + Vec3{r.x, 0.0f, r.z} * _settings.playerAutoSteeringStrength, g);
  }

  // Base 3 with a bump boost of 5 and a penalty of 2 gives 6.
  const float speed = _movementSpeed + _bumpSpeedBoost + _catchupSpeedBoost - _speedDecrease;
  if (_spawnForceDelay > 0.0f) _spawnForceDelay -= dt;

  if (body.speed() < _settings.maxSpeed) {
    // Drag is applied per step, not per second, so its effect depends on the physics rate. A push
    // adding 3 each step would level off near 3 / 0.04 = 75, above the default cap of 50, which is
    // why the speed is clamped after the push.
    body.setVelocity(body.velocity() * _settings.manualDrag);
    Vec3 d{r.x, 0.0f, r.z};
    const Vec3 motion = Unit3(body.velocity());
    // Far off its wanted direction the car keeps pushing along its motion, as hard as it would
    // push along the road (a unit motion vector would double the push and run the car away) --
    // unless it has left the road it knows, where it heads back instead of driving on into the
    // countryside. A car that is hardly moving has no motion worth keeping: the jolt of settling
    // on the road at the start would otherwise send it off sideways for good.
    const bool lostTheRoad = !_foundRoad && g > 0.0f;
    const bool moving = body.speed() >= kMinSpeedToKeepMotion;
    // A dot product below 0.2 means the two directions are more than about 78 degrees apart.
    if (Vec3::dot(Unit3(d), motion) < 0.2f && _spawnForceDelay <= 0.0f && !lostTheRoad && moving) d = motion * 0.5f;
    body.addForce(d * speed, ForceMode::VelocityChange);
    if (body.speed() > _settings.maxSpeed) body.setVelocity(body.velocity().normalized() * _settings.maxSpeed);
  }

  // _maxSpeed is the divisor and is 0 until a bonus event sets it. Boosts can take the ratio above
  // 1: (3 + 5) / 3 is about 2.7.
  if (GameScreen* screen = _gameScreen.get(); screen && _maxSpeed != 0.0f)
    screen->TweakSpeedLineAlpha(_settings.speedLineCurve.evaluate(speed / _maxSpeed));

  // The fade scales with the boost itself, so it lasts 1 / speedBoostFallofSpeed seconds whatever
  // its size: 5 drops by 0.2 per 0.02 s step and is gone after half a second. Fading comes after
  // the push, so this step used the full value.
  if (_bumpSpeedBoost > 0.0f)
    _bumpSpeedBoost = std::max(0.0f, _bumpSpeedBoost - dt * _settings.bumpedSpeedBoost * _settings.speedBoostFallofSpeed);
  if (_catchupSpeedBoost > 0.0f) _catchupSpeedBoost = std::max(0.0f, _catchupSpeedBoost - dt * _settings.catchupFallofSpeed);
  if (_speedDecrease > 0.0f) _speedDecrease = std::max(0.0f, _speedDecrease - dt * _settings.speedAcceleration);

  _yawKeeper.Apply(*_carTransform);
}

}  // namespace Kelvaro::Roadvex
