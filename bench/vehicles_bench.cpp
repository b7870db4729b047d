// Cost of the cars in a real level: level 1 of the first world as the game builds it headless
// (its road and roadside, the player, the enemy, the traffic at the game's spacing, the obstacles)
// with the autoplay bot driving. One iteration is one physics step: every component's step work
// (the cars' handlers, their sweeps) and the physics world's step.
#include <benchmark/benchmark.h>

#include <vector>

#include "game_level.hpp"
#include "platform/core/engine.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_events.hpp"

using namespace Kelvaro::Roadvex;

namespace {

void BM_CarsOneStep(benchmark::State& state) {
  roadvex::bench::GameLevel level;
  if (!level.playInto(3.0)) {
    state.SkipWithError("no level started");
    return;
  }
  const std::vector<Car*> cars = level.engine().findComponents<Car>();
  for (auto _ : state) state.SetIterationTime(level.step());
  state.counters["cars"] = static_cast<double>(cars.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cars.size()));
}
// 15 s of play, well inside the level (about 21 s under the bot).
BENCHMARK(BM_CarsOneStep)->Iterations(750)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BusPublish(benchmark::State& state) {
  struct Sink {
    float sum = 0;
    void On(const MoveInputEvent& e) { sum += e.MoveInput(); }
  } sinks[6];
  CarEvents bus;
  for (auto& s : sinks) bus.Subscribe<&Sink::On>(&s);
  for (auto _ : state) bus.TriggerEvent(MoveInputEvent(0.5f));
  benchmark::DoNotOptimize(sinks[0].sum);
}
BENCHMARK(BM_BusPublish);

}  // namespace

BENCHMARK_MAIN();
