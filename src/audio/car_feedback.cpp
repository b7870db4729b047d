/*
 * Translates events on each car's bus, and the player's physics contacts, into the CarFeedback
 * events. The watcher searches for cars on every update and subscribes once to each whose bus
 * exists. The handlers hold Refs, so an event that arrives after its car is gone raises nothing.
 */
#include "audio/car_feedback.hpp"

#include <algorithm>
#include <memory>

#include "platform/physics/body.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_events.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
Vec3 bodyPosition(const Car& car) {
  if (Body* b = car.Body.get()) return b->transform().position();
  return car.transform().position();
}
}  // namespace

void CarFeedbackWatcher::onUpdate() {
  // Dead entries are dropped first, so the address comparison below runs against living cars only.
  watched_.erase(std::remove_if(watched_.begin(), watched_.end(), [](auto& r) { return !r; }), watched_.end());
  for (Car* car : engine().findComponents<Car>(true)) {
    bool known = std::any_of(watched_.begin(), watched_.end(), [car](auto& r) { return r.address() == car; });
    // A car without a bus is not recorded, so the next update tries it again.
    if (!known && car->Events()) watch(*car);
  }
}

void CarFeedbackWatcher::watch(Car& car) {
  watched_.emplace_back(&car);
  Ref<Car> ref(&car);
  CarEvents& bus = *car.Events();
  if (car.CarType == CarType::Enemy)
    bus.Subscribe<HealthStatusChangedEvent>(CarEvents::Handler<HealthStatusChangedEvent>::callable(
        [ref](const HealthStatusChangedEvent& e) {
          // Only losses count: an amount of -10 raises the event, +10 does not.
          if (Car* c = ref.get(); c && e.Amount() < 0) CarFeedback::OnEnemyHit.raise(bodyPosition(*c));
        }));
  // The enemy's wreck publishes this twice (its health handler, then its destruction): it is
  // reported once. A traffic car publishes it once per life.
  auto reported = std::make_shared<bool>(false);
  // The flag is shared through a pointer, so copies of this handler still see the same value. It
  // silences repeats for the enemy alone.
  bus.Subscribe<CarDestroyedEvent>(CarEvents::Handler<CarDestroyedEvent>::callable([ref, reported](const CarDestroyedEvent&) {
    Car* c = ref.get();
    if (!c || (c->CarType == CarType::Enemy && *reported)) return;
    *reported = true;
    CarFeedback::OnCarWrecked.raise(bodyPosition(*c), c->CarType);
  }));
  // The component check keeps a car from getting two listeners and reporting each contact twice.
  if (car.CarType == CarType::Player && !car.object().getComponent<PlayerContactFeedback>())
    car.object().addComponent<PlayerContactFeedback>();
}

void PlayerContactFeedback::onContactEnter(const Contact& contact) {
  // The position comes from the first contact point, so at least one must exist.
  if (!contact.otherObject || contact.pointCount == 0) return;
  Car* other = contact.otherObject->getComponentInParent<Car>();
  if (other && other->CarType == CarType::NPC) CarFeedback::OnTrafficBump.raise(contact.points[0].point);
}

void PlayerContactFeedback::onTriggerEnter(Collider& other) {
  // Cars are ruled out first, as they can have a body too and would pass for obstacles below.
  if (other.object().getComponentInParent<Car>()) return;
  // Obstacles carry a body (the impact knocks them away); zones and markers do not.
  if (!other.object().getComponentInParent<Body>()) return;
  CarFeedback::OnObstacleKnocked.raise(other.transform().position());
}

}  // namespace Kelvaro::Roadvex
