/*
 * Answers two kinds of contact with separate force settings but one layer mask. A solid collision
 * pushes along this car's own direction of travel and treats enemies, traffic cars and plain
 * bodies differently; a trigger contact wakes the touched body, knocks it over and makes its
 * collider solid. Both need the body and event channel from InjectProperty, and both report a
 * speed loss on that channel when the car is the player's.
 */
#include "vehicles/car_impact_controller.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "track/track_info.hpp"
#include "vehicles/car.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Body;
using roadvex::platform::Collider;
using roadvex::platform::ForceMode;
using roadvex::platform::layerBit;

void CarImpactController::InjectProperty(Body* body, std::shared_ptr<CarEvents> carEvents,
                                         roadvex::platform::MeshCollider* collider, bool isPlayer,
                                         Settings settings) {
  _body.reset(body);
  _carEvents = std::move(carEvents);
  // Without a mesh collider the ref stays as it was, and TriggerEnter skips the ignore pair when
  // it is empty.
  if (collider) _collider.reset(collider);
  _isPlayer = isPlayer;
  _settings = settings;
}

void CarImpactController::CollisionEnter(const roadvex::platform::Contact& collision) {
  // Not injected (the visual model had no mesh collider): the controller stays inert.
  Body* own = _body.get();
  if (!own || !_carEvents || !collision.otherObject) return;
  if ((_settings.collisionLayers & layerBit(collision.otherObject->layer())) == 0) return;
  Body* other = collision.otherBody;
  if (!other) return;

  const Vec3 d = Unit3(own->velocity());
  // With the defaults and travel straight along +z, this is (0, 5, 15): the upward part is added
  // after scaling, so it does not depend on speed.
  const Vec3 force{d.x * _settings.carImpactForce, d.y * _settings.carImpactForce + _settings.carUpwardsForce,
                   d.z * _settings.carImpactForce};
  // The sign follows the side of the hit along world x: with the default 2, a car at x = 3 hitting
  // one at x = 1 gives -2.
  const Vec3 torque{0.0f, 0.0f,
                    own->transform().position().x > other->transform().position().x ? -_settings.carTorqueForce
                                                                                      : _settings.carTorqueForce};

  if (Car* car = collision.otherObject->getComponent<Car>()) {
    // Everything below needs the first contact point; a contact reported without one ends here.
    if (collision.pointCount <= 0) return;
    const Vec3 point = collision.points[0].point;
    // The enemy's push drops the upward part and scales the rest again, so a force of (0, 5, 15)
    // becomes (0, 0, 2250) with the defaults. An enemy that is no longer alive matches neither
    // branch but still gets CrashedIntoCar.
    if (car->CarType == CarType::Enemy && car->IsAlive)
      car->TriggerBounce(Vec3{force.x * _settings.enemyBumpForce, 0.0f, force.z * _settings.enemyBumpForce}, point,
                         _settings.impactDamage);
    else if (car->CarType == CarType::NPC)
      car->TriggerDestruction(force, torque);
    car->CrashedIntoCar(point);
  } else {
    other->addForce(force, ForceMode::Impulse);
    other->addTorque(torque, ForceMode::Impulse);
  }

  // Reached only by contacts that passed each early return above, so a car contact without points
  // costs no speed.
  if (_isPlayer) _carEvents->TriggerEvent(MovementDecreaseEvent(_settings.speedDecreasePerCollision));
}

void CarImpactController::TriggerEnter(Collider& other) {
  Body* own = _body.get();
  if (!own || !_carEvents) return;
  if ((_settings.collisionLayers & layerBit(other.object().layer())) == 0) return;
  // Comes before the body lookup, so an object without a body still slows the player.
  if (_isPlayer) _carEvents->TriggerEvent(MovementDecreaseEvent(_settings.speedDecreasePerTrigger));
  Body* otherBody = other.object().getComponentInParent<Body>();
  if (!otherBody) return;

  // A kinematic body does not respond to impulses, so this must precede addForce and addTorque.
  otherBody->setIsKinematic(false);
  // The pair is ignored before the collider turns solid at the end; otherwise the car would crash
  // into the object it has just driven into.
  if (auto* mine = _collider.get())
    if (auto* world = roadvex::platform::PhysicsWorld::current()) world->ignoreCollision(other, *mine);

  const Vec3 d = Unit3(own->transform().position() - other.object().transform().position());
  const Vec3 force{d.x * _settings.impactForce, d.y * _settings.impactForce + _settings.upwardsForce,
                   d.z * _settings.impactForce};
  otherBody->addForce(force, ForceMode::Impulse);

  // The lever arm runs from the collider's point nearest the car to the centre of mass. The axis
  // is a unit vector, so only the arm's length scales the spin: 0.5 with the default torqueForce
  // of 2 gives an impulse of 1, whatever the size of the force.
  const Vec3 r = otherBody->worldCenterOfMass() - other.closestPoint(own->transform().position());
  const Vec3 axis = Unit3(Vec3::cross(force, r));
  otherBody->addTorque(axis * (r.length() * _settings.torqueForce), ForceMode::Impulse);
  other.setIsTrigger(false);
}

}  // namespace Kelvaro::Roadvex
