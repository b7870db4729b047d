/*
 * Carries the enemy car's health, as a fraction of its maximum, into the damage bar. While no
 * enemy is held, onUpdate scans the scene at intervals; once one is held, it compares the health
 * with the last value shown and reports a hit on a difference. If the reference becomes empty,
 * scanning resumes.
 */
#include "app/scenes/enemy_health_feed.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_health_handler.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;

namespace {
constexpr float kSearchInterval = 0.25f;

// A handler with a maximum of zero or less is passed over, which keeps the divisions in onUpdate
// away from zero.
const CarHealthHandler* healthOf(const Car& car) {
  for (const auto& h : car.Handlers())
    if (auto* health = dynamic_cast<const CarHealthHandler*>(h.get()); health && health->MaxHealth() > 0) return health;
  return nullptr;
}
}  // namespace

void EnemyHealthFeed::onUpdate() {
  DamageScript* b = bar.get();
  if (!b) return;
  Car* car = enemy_.get();
  if (!car) {
    // Cars appear after the level starts; a scan of the scene now and then finds the enemy.
    searchWait_ -= platform::Time::unscaledDeltaTime();
    if (searchWait_ > 0) return;
    searchWait_ = kSearchInterval;
    for (Car* c : engine().findComponents<Car>())
      if (c->CarType == CarType::Enemy && healthOf(*c)) car = c;
    if (!car) return;
    enemy_.reset(car);
    const CarHealthHandler* health = healthOf(*car);
    shown_ = health->CurrentHealth();
    b->health = shown_ / health->MaxHealth();
    if (platform::Image* fill = b->fillImage.get()) fill->setFillAmount(b->health);
    return;
  }
  const CarHealthHandler* health = healthOf(*car);
  if (!health || health->CurrentHealth() == shown_) return;
  shown_ = health->CurrentHealth();
  b->Hit(shown_ / health->MaxHealth());
}

}  // namespace roadvex::app
