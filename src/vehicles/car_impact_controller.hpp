/*
 * Declares the contact handler and its tuning values; InjectProperty has to come first, because
 * both contact callbacks return at once without a body and an event channel.
 */
#pragma once
// Turns the car's contacts into impulses, hits on the enemy, wrecked traffic cars and, for the
// player's car, a loss of speed.
#include <cstdint>
#include <memory>

#include "platform/core/engine_object.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"

namespace roadvex::platform {
class Body;
class Collider;
class MeshCollider;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

// The car-prefixed forces shape solid collisions, while impactForce, upwardsForce and torqueForce
// shape trigger contacts.
struct CarImpactControllerSettings {
  // One bit per layer, tested by both callbacks. The default of 0 matches no layer, so contacts
  // have no effect until a mask is set.
  std::uint32_t collisionLayers = 0;
  float impactForce = 15.0f;
  float upwardsForce = 5.0f;
  float torqueForce = 2.0f;
  float carImpactForce = 15.0f;
  float carUpwardsForce = 5.0f;
  float carTorqueForce = 2.0f;
  // Multiplies a force already scaled by carImpactForce: the defaults give 15 * 150 = 2250 along
  // the direction of travel.
  float enemyBumpForce = 150.0f;
  float vfxImpactOffset = 9.0f;
  float impactDamage = 10.0f;
  // This and the trigger value below apply only when the car was injected as the player's.
  float speedDecreasePerCollision = 2.0f;
  float speedDecreasePerTrigger = 2.0f;
};

class CarImpactController
    : public CarHandler,
      public ICollisionListener,
      public ITriggerListener,
      public IInjectProperty<roadvex::platform::Body*, std::shared_ptr<CarEvents>, roadvex::platform::MeshCollider*,
                             bool, CarImpactControllerSettings> {
 public:
  using Settings = CarImpactControllerSettings;

  void InjectProperty(roadvex::platform::Body* body, std::shared_ptr<CarEvents> carEvents,
                      roadvex::platform::MeshCollider* collider, bool isPlayer, Settings settings) override;
  void CollisionEnter(const roadvex::platform::Contact& collision) override;
  void TriggerEnter(roadvex::platform::Collider& other) override;

  // Looks at the event channel alone; the body can still be null, which the callbacks test for
  // themselves.
  bool Injected() const { return _carEvents != nullptr; }

 private:
  roadvex::platform::Ref<roadvex::platform::Body> _body;
  std::shared_ptr<CarEvents> _carEvents;
  roadvex::platform::Ref<roadvex::platform::MeshCollider> _collider;
  Settings _settings;
  bool _isPlayer = false;
};

}  // namespace Kelvaro::Roadvex
