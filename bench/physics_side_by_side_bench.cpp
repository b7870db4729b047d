// The physics step of the standard level (level 1 of the first world: its road, the player, the
// enemy, the traffic at the game's spacing, the obstacles), once as the game runs it headless
// (components' step work and the physics world's step, what --stats calls a step) and once in bare
// Bullet with the same shapes, bodies and sweeps (bare_level.hpp). Both run in the same iterations:
// the game steps, the bare world takes its placements over and steps too. Reports the game's
// time per step as the benchmark's time and, as counters, the bare time, the ratio game / bare and
// the heap allocations per step (the physics world's own, and the whole step's). A second benchmark
// times the game's step with its narrow phase on the query threads and without, in turn.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// The game's step with its narrow phase across the query threads and on the stepping thread alone,
// in turn in one run (the steps are the same either way), so that the machine's drift falls on
// both alike: runs of kRun steps each way, the first steps of a run (whose data other threads'
// caches still hold) not counted. Reports the mean step of each and their ratio.
constexpr long kRun = 30;
constexpr long kUncounted = 3;

void BM_LevelStepNarrowPhaseParallelAndSerial(benchmark::State& state) {
  bench::GameLevel game;
  if (!game.playInto(kSettleSeconds)) {
    state.SkipWithError("no level started");
    return;
  }
  double seconds[2] = {0, 0};
  long counted[2] = {0, 0};
  long n = 0;
  for (auto _ : state) {
    const int serial = static_cast<int>((n / kRun) % 2);
    game.physics().setParallelNarrowPhase(serial == 0);
    const double step = game.step();
    if (n++ % kRun >= kUncounted) {
      seconds[serial] += step;
      ++counted[serial];
    }
    state.SetIterationTime(step);
  }
  game.physics().setParallelNarrowPhase(true);
  const double parallel = seconds[0] / static_cast<double>(std::max(counted[0], 1L));
  const double serial = seconds[1] / static_cast<double>(std::max(counted[1], 1L));
  state.counters["parallel_us"] = parallel * 1e6;
  state.counters["serial_us"] = serial * 1e6;
  state.counters["parallel_over_serial"] = serial > 0 ? parallel / serial : 0;
  std::printf("game step: narrow phase on the query threads %.1f us, on the stepping thread %.1f us: %.2f\n",
              parallel * 1e6, serial * 1e6, serial > 0 ? parallel / serial : 0);
}
BENCHMARK(BM_LevelStepNarrowPhaseParallelAndSerial)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
