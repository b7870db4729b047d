#include "app/car_trace.hpp"

#include <algorithm>

#include "app/trace.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_health_handler.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;

void CarTrace::onFrameStart() {
  if (!Trace::enabled()) return;
  watched_.erase(std::remove_if(watched_.begin(), watched_.end(), [](auto& r) { return !r; }), watched_.end());
  for (Car* car : engine_.findComponents<Car>(true)) {
    bool known = std::any_of(watched_.begin(), watched_.end(), [car](auto& r) { return r.get() == car; });
    if (!known && car->Events()) watch(*car);
  }
}

void CarTrace::watch(Car& car) {
  watched_.emplace_back(&car);
  platform::Ref<Car> ref(&car);
  CarEvents& bus = *car.Events();
  if (car.CarType == CarType::Enemy) {
    // Subscribed after the health handler, so its health has changed when this runs.
    bus.Subscribe<HealthStatusChangedEvent>(CarEvents::Handler<HealthStatusChangedEvent>::callable(
        [ref](const HealthStatusChangedEvent&) {
          Car* c = ref.get();
          if (!c) return;
          for (auto& h : c->Handlers())
            if (auto* health = dynamic_cast<CarHealthHandler*>(h.get())) {
              Trace::emit("enemy_health", {{"value", health->CurrentHealth()}});
              return;
            }
        }));
  }
  bus.Subscribe<CarDestroyedEvent>(CarEvents::Handler<CarDestroyedEvent>::callable(
      [](const CarDestroyedEvent& e) { Trace::emit("car_destroyed", {{"type", CarTypeName(e.CarType())}}); }));
  bus.Subscribe<PoolVehicleEvent>(CarEvents::Handler<PoolVehicleEvent>::callable(
      [](const PoolVehicleEvent& e) { Trace::emit("car_respawned", {{"index", e.CurrentMidlineIndex()}}); }));
}

}  // namespace roadvex::app
