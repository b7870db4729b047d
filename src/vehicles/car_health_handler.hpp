#pragma once
// The enemy's hit points: damage bumps the car forward, or at zero ends the chase.
#include <cstdint>
#include <memory>

#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"

namespace Kelvaro::Roadvex {

class Car;
class CarUIHealth;

struct CarHealthHandlerSettings {
  std::int32_t health = 100;
  std::int32_t healthIncreasePerLevel = 1;
};

class CarHealthHandler
    : public CarHandler,
      public IInjectProperty<Car*, CarUIHealth*, std::shared_ptr<CarEvents>, CarHealthHandlerSettings> {
 public:
  using Settings = CarHealthHandlerSettings;

  void InjectProperty(Car* car, CarUIHealth* carUIHealth, std::shared_ptr<CarEvents> carEvents,
                      Settings settings) override;
  void Dispose();
  void HealthStatusChanged(const HealthStatusChangedEvent& e);

  float MaxHealth() const { return _maxHealth; }
  float CurrentHealth() const { return _currentHealth; }

 private:
  Car* _car = nullptr;
  CarUIHealth* _carUiHealth = nullptr;
  std::shared_ptr<CarEvents> _carEvents;
  float _maxHealth = 0.0f;
  float _currentHealth = 0.0f;
};

// A collision listener that does nothing (kept so that settings naming it stay valid).
class CarDestructionHandler : public CarHandler, public ICollisionListener {
 public:
  void CollisionEnter(const roadvex::platform::Contact&) override {}
};

}  // namespace Kelvaro::Roadvex
