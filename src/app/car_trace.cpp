/*
 * Follows the live cars and turns their events and motion into trace lines. Each frame start drops
 * cars that are gone and subscribes to the event buses of new ones; each physics step then places
 * the watched cars on the midline. Both feed one static set of level stats, hits from the event
 * handler and off-road time from the step. With tracing off neither entry point does anything, so
 * no stats build up.
 */
#include "app/car_trace.hpp"

#include <algorithm>
#include <cmath>

#include "app/trace.hpp"
#include "app/trace_line.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/physics/body.hpp"
#include "track/track_info.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_health_handler.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;

namespace {
constexpr float kCarLineEvery = 1.0f;  // seconds of game time

// Rounds to the nearest multiple of unit, which must not be zero: 12.3456 with unit 0.01 becomes
// 1235 * 0.01 = 12.35.
double rounded(double v, double unit) { return std::round(v / unit) * unit; }
}  // namespace

void CarTrace::onFrameStart() {
  if (!Trace::enabled()) return;
  watched_.erase(std::remove_if(watched_.begin(), watched_.end(), [](auto& w) { return !w.car; }), watched_.end());
  for (Car* car : engine_.findComponents<Car>(true)) {
    bool known = std::any_of(watched_.begin(), watched_.end(), [car](auto& w) { return w.car.address() == car; });
    // A car without an event bus yet stays unknown and is tried again next frame.
    if (!known && car->Events()) watch(*car);
  }
}

void CarTrace::onPhysicsStep(float stepSeconds) {
  if (!Trace::enabled()) return;
  ZelGameManager* gm = ZelGameManager::Instance();
  if (!gm || gm->State() != GameState::Playing) return;
  sinceCarLine_ += stepSeconds;
  // The small tolerance absorbs float error: fifty steps of 0.02 s may sum to 0.99999 and still
  // count as a second. Subtracting the period instead of zeroing carries the remainder over, so
  // the lines don't drift.
  const bool lineDue = sinceCarLine_ + 1e-4f >= kCarLineEvery;
  if (lineDue) sinceCarLine_ -= kCarLineEvery;
  for (Watched& w : watched_) {
    Car* car = w.car.get();
    if (!car || car->CarType == CarType::NPC || !car->IsAlive || !car->Body || !car->Track()) continue;
    const TrackInfo& track = *car->Track();
    if (track.midline.empty()) continue;
    const platform::Vec3 pos = car->Body->position();
    track.FindIndexOnRoad(w.roadIndex, pos, 120);
    const float offset = track.LateralOffset(w.roadIndex, pos);
    const bool onRoad = std::fabs(offset) <= VialithController::roadWidth * 0.5f;
    // Counted on every step, not just when a line is due, and no longer once the enemy is caught.
    if (car->CarType == CarType::Player && !onRoad && !car->EnemyCaught()) stats_.offroadSeconds += stepSeconds;
    if (lineDue) emitCar(w, onRoad, offset);
  }
}

void CarTrace::emitCar(Watched& w, bool onRoad, float offset) {
  Car& car = *w.car.get();
  TraceLine("car")
      .field("index", w.roadIndex)
      .field("offset", rounded(offset, 0.01))
      .field("on_road", onRoad)
      .field("speed", rounded(car.Body->speed(), 0.01))
      .field("type", CarTypeName(car.CarType))
      .emit();
}

// Call once per car, with its bus present; a second call would subscribe twice and double the
// hits.
void CarTrace::watch(Car& car) {
  watched_.push_back({platform::Ref<Car>(&car), car.LastRoadIndex()});
  platform::Ref<Car> ref(&car);
  CarEvents& bus = *car.Events();
  if (car.CarType == CarType::Enemy) {
    // Subscribed after the health handler, so its health has changed when this runs.
    bus.Subscribe<HealthStatusChangedEvent>(CarEvents::Handler<HealthStatusChangedEvent>::callable(
        [ref](const HealthStatusChangedEvent& e) {
          Car* c = ref.get();
          if (!c) return;
          // Only a loss of health is a hit; a gain still writes the health line below.
          if (e.Amount() < 0) ++stats_.hits;
          for (auto& h : c->Handlers())
            if (auto* health = dynamic_cast<CarHealthHandler*>(h.get())) {
              TraceLine("enemy_health").field("value", health->CurrentHealth()).emit();
              return;
            }
        }));
  }
  bus.Subscribe<CarDestroyedEvent>(CarEvents::Handler<CarDestroyedEvent>::callable(
      [](const CarDestroyedEvent& e) { TraceLine("car_destroyed").field("type", CarTypeName(e.CarType())).emit(); }));
  bus.Subscribe<PoolVehicleEvent>(CarEvents::Handler<PoolVehicleEvent>::callable(
      [](const PoolVehicleEvent& e) { TraceLine("car_respawned").field("index", e.CurrentMidlineIndex()).emit(); }));
  bus.Subscribe<CarResetEvent>(CarEvents::Handler<CarResetEvent>::callable([](const CarResetEvent& e) {
    TraceLine("car_reset").field("index", e.CurrentMidlineIndex()).field("type", CarTypeName(e.CarType())).emit();
  }));
}

}  // namespace roadvex::app
