/*
 * Carries an enemy car's health from injection to destruction, driven by health events on the
 * car's shared event channel. Injection fills the health, sets up the bar and subscribes; each
 * event then updates the bar before the stored value, and a loss is answered on the same channel
 * with a bump or, at zero, a destroyed event. Dispose removes the subscription made with this
 * object's address.
 */
#include "vehicles/car_health_handler.hpp"

#include <algorithm>

#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/physics/body.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_ui_health.hpp"

namespace Kelvaro::Roadvex {

void CarHealthHandler::InjectProperty(Car* car, CarUIHealth* carUIHealth, std::shared_ptr<CarEvents> carEvents,
                                      Settings settings) {
  _car = car;
  _carUiHealth = carUIHealth;
  _carEvents = std::move(carEvents);
  // Integer arithmetic as the designers set it up, widened so a huge level cannot overflow.
  const std::int64_t max = static_cast<std::int64_t>(settings.health) +
                           static_cast<std::int64_t>(ZelPlayerData::level()) * settings.healthIncreasePerLevel;
  // With the default settings, level 7 gives 100 + 7 * 1 = 107.
  _maxHealth = _currentHealth = static_cast<float>(max);
  if (_carUiHealth) _carUiHealth->InitializeHealthBar(_maxHealth);
  _carEvents->Subscribe<&CarHealthHandler::HealthStatusChanged>(this);
}

void CarHealthHandler::Dispose() {
  if (_carEvents) _carEvents->Unsubscribe<&CarHealthHandler::HealthStatusChanged>(this);
}

void CarHealthHandler::HealthStatusChanged(const HealthStatusChangedEvent& e) {
  const float a = e.Amount();
  if (_carUiHealth) _carUiHealth->UpdateHealth(a);
  if (a > 0.0f) {
    _currentHealth = std::min(_maxHealth, _currentHealth + a);
    return;
  }
  // An amount of zero also lands here: it leaves the health alone but still bumps a living car.
  _currentHealth += a;
  if (_currentHealth <= 0.0f) _currentHealth = 0.0f;
  if (_currentHealth == 0.0f) {
    _carEvents->TriggerEvent(CarDestroyedEvent(CarType::Enemy));
    if (ZelGameManager* gm = ZelGameManager::Instance()) gm->EnemyDied(_car ? _car->Body.get() : nullptr);
  } else {
    _carEvents->TriggerEvent(CarBumpedEvent(e.ImpactDirection()));
  }
}

}  // namespace Kelvaro::Roadvex
