#pragma once
// What the player feels of the cars, as game-wide notifications for sounds, effects and rumble:
// hits on the enemy, bumps into traffic, obstacles knocked away, and wrecks. CarFeedbackWatcher
// finds each car of the level as it is built and listens on its event bus; the player's car gets
// a contact listener of its own.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/physics/contact_listener.hpp"
#include "vehicles/car_type.hpp"

namespace Kelvaro::Roadvex {

class Car;

struct CarFeedback {
  // The enemy lost health (the position is the enemy's).
  static inline roadvex::platform::Event<roadvex::platform::Vec3> OnEnemyHit;
  // The player's car touched a traffic car (at the contact point).
  static inline roadvex::platform::Event<roadvex::platform::Vec3> OnTrafficBump;
  // The player's car drove into an obstacle (at the obstacle).
  static inline roadvex::platform::Event<roadvex::platform::Vec3> OnObstacleKnocked;
  // A car was destroyed (at its position).
  static inline roadvex::platform::Event<roadvex::platform::Vec3, CarType> OnCarWrecked;
};

class CarFeedbackWatcher : public roadvex::platform::Component {
 protected:
  void onUpdate() override;

 private:
  void watch(Car& car);
  std::vector<roadvex::platform::Ref<Car>> watched_;
};

// On the player's car: reports its contacts with traffic and its entries into obstacles.
class PlayerContactFeedback : public roadvex::platform::Component, public roadvex::platform::ContactListener {
 public:
  void onContactEnter(const roadvex::platform::Contact& contact) override;
  void onTriggerEnter(roadvex::platform::Collider& other) override;
};

}  // namespace Kelvaro::Roadvex
