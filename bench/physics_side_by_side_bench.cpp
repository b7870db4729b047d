// The physics step of the standard level (level 1 of the first world: its road, the player, the
// enemy, the traffic at the game's spacing, the obstacles), once as the game runs it headless
// (components' step work and the physics world's step, what --stats calls a step) and once in bare
// Bullet with the same shapes, bodies and sweeps (bare_level.hpp). Both run in the same iterations:
// the game steps, the bare world takes its placements over and steps too. Reports the game's
// time per step as the benchmark's time and, as counters, the bare time, the ratio game / bare and
// the heap allocations per step (the physics world's own, and the whole step's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bare_level.hpp"
#include "game_level.hpp"
#include "platform/core/allocation_counter.hpp"
#include "platform/physics/physics_world.hpp"

using namespace roadvex;
using platform::AllocationCounter;

namespace {

// Seconds of play before measuring (the level's first frames allocate and settle).
constexpr double kSettleSeconds = 3.0;
// 15 s of play: level 1 lasts about 21 s under the bot.
constexpr int kSteps = 750;

// Stands in for the physics world among the engine's systems, counting its allocations; also
// marks where each frame starts, for the whole step's count.
struct PhysicsProbe : platform::EngineSystem {
  platform::PhysicsWorld* world = nullptr;
  std::uint64_t physicsAllocations = 0;
  std::uint64_t frameStart = 0;
  void onFrameStart() override { frameStart = AllocationCounter::count(); }
  void onFixedStepStart() override { world->onFixedStepStart(); }  // the forecast sweeps
  void onPhysicsStep(float step) override {
    const std::uint64_t before = AllocationCounter::count();
    world->onPhysicsStep(step);
    physicsAllocations += AllocationCounter::count() - before;
  }
};

void BM_LevelStepGameAndBare(benchmark::State& state) {
  bench::GameLevel game;
  if (!game.playInto(kSettleSeconds)) {
    state.SkipWithError("no level started");
    return;
  }
  bench::BareLevel bare(game.engine(), game.physics());
  PhysicsProbe probe;
  probe.world = &game.physics();
  game.engine().removeSystem(probe.world);
  game.engine().addSystem(&probe);
  std::uint64_t stepAllocations = 0;
  game.afterStep = [&](double) { stepAllocations += AllocationCounter::count() - probe.frameStart; };

  double gameSeconds = 0, bareSeconds = 0;
  long sweeps = 0, contacts = 0;
  for (auto _ : state) {
    const double gameStep = game.step();
    bare.mirror();
    const auto started = std::chrono::steady_clock::now();
    bare.step();
    const double bareStep = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    gameSeconds += gameStep;
    bareSeconds += bareStep;
    sweeps += bare.sweepsLastStep();
    contacts += bare.contactsLastStep();
    state.SetIterationTime(gameStep);
  }
  game.afterStep = nullptr;
  game.engine().removeSystem(&probe);
  game.engine().addSystem(probe.world);

  const auto n = static_cast<double>(state.iterations());
  state.counters["game_us"] = gameSeconds / n * 1e6;
  state.counters["bare_us"] = bareSeconds / n * 1e6;
  state.counters["game_over_bare"] = gameSeconds / bareSeconds;
  state.counters["bare_step_us"] = bare.stepSeconds() / n * 1e6;
  state.counters["bare_sweeps_us"] = bare.sweepSeconds() / n * 1e6;
  state.counters["physics_allocs_per_step"] = static_cast<double>(probe.physicsAllocations) / n;
  state.counters["step_allocs_per_step"] = static_cast<double>(stepAllocations) / n;
  state.counters["sweeps_per_step"] = static_cast<double>(sweeps) / n;
  state.counters["contacts_per_step"] = static_cast<double>(contacts) / n;
  state.counters["bare_objects"] = bare.objectCount();
  std::printf("game %.1f us, bare %.1f us per step: game / bare = %.2f; allocations per step: physics %.2f, whole step %.2f\n",
              gameSeconds / n * 1e6, bareSeconds / n * 1e6, gameSeconds / bareSeconds,
              static_cast<double>(probe.physicsAllocations) / n, static_cast<double>(stepAllocations) / n);
}
BENCHMARK(BM_LevelStepGameAndBare)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
