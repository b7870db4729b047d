// Cost of the physics layer in a level-sized scene: 40 box-and-hull cars on a 2 km triangle road
// with roadside triggers, each car doing three box sweeps per step as the traffic cars do.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics.hpp"

using namespace roadvex::platform;

namespace {

constexpr int kCars = 40;
constexpr int kCarLayer = 7;

// The engine is declared before the world because the world is built from it and, members being
// destroyed in reverse, goes first.
struct Level {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>(*engine);
  std::array<Body*, kCars> cars{};

  Level() {
    // Road: a strip 12 m wide and 2 km long in 1 m quads.
    MeshData road;
    // Vertices come in left and right pairs, one pair per metre, so 2,001 pairs bound the 2,000
    // quads, and quad z starts at index 2z.
    for (int z = 0; z <= 2000; ++z)
      for (float x : {-6.0f, 6.0f}) road.vertices.push_back({x, 0, static_cast<float>(z)});
    for (std::uint32_t z = 0; z < 2000; ++z) {
      std::uint32_t i = z * 2;
      road.triangles().insert(road.triangles().end(), {i, i + 2, i + 3, i, i + 3, i + 1});
    }
    SceneObject* ground = engine->createObject("road");
    ground->setLayer(6);
    ground->addComponent<MeshCollider>()->setMesh(road);
    for (int k = 0; k < 50; ++k) {
      SceneObject* zone = engine->createObject("zone" + std::to_string(k));
      // Centred at x = 8 and 2 wide, the zones span 7 to 9, clear of the road's edge at 6.
      zone->transform().setPosition({8, 1, 40.0f * k});
      auto* c = zone->addComponent<BoxCollider>();
      c->setSize({2, 2, 2});
      c->setIsTrigger(true);
    }
    MeshData hull;
    // The bits of i pick the corner: i = 5 sets bits 0 and 2 and gives (0.9, 0, 2).
    for (int i = 0; i < 8; ++i) hull.vertices.push_back({i & 1 ? 0.9f : -0.9f, i & 2 ? 0.7f : 0.0f, i & 4 ? 2.0f : -2.0f});
    for (int i = 0; i < kCars; ++i) {
      SceneObject* car = engine->createObject("car" + std::to_string(i));
      car->setLayer(kCarLayer);
      // Three lanes at x = -3, 0 and 3, with 12 m between successive cars: car 4 stands at x = 0,
      // z = 58.
      car->transform().setPosition({(i % 3 - 1) * 3.0f, 0.6f, 10.0f + 12.0f * i});
      Body* b = car->addComponent<Body>();
      b->setMass(100);
      SceneObject* model = engine->createObject("model", &car->transform());
      model->setLayer(kCarLayer);
      model->addComponent<MeshCollider>()->setMesh(hull);
      b->setVelocity({0, 0, 10.0f + static_cast<float>(i % 5)});
      cars[static_cast<std::size_t>(i)] = b;
    }
  }
};

void BM_PhysicsStepWithSweeps(benchmark::State& state) {
  Time::reset();
  Level level;
  std::array<RaycastHit, 10> hits;
  const bool sweeps = state.range(0) != 0;
  for (auto _ : state) {
    if (sweeps)
      for (Body* car : level.cars) {
      // Read anew in each iteration, since the cars keep moving from one step to the next.
      Vec3 p = car->position();
      for (float side : {-1.0f, 0.0f, 1.0f})
        benchmark::DoNotOptimize(Physics::boxSweepAll(p + Vec3{side, 0.5f, 2.5f}, {1, 1, 1}, Vec3::forward(), 15,
                                                      1u << kCarLayer, hits));
    }
    // The frame is as long as one fixed step, to pair each round of sweeps with one physics step.
    level.engine->runFrame(Time::fixedDeltaTime());
  }
}
// Argument 0: the step alone; 1: with the three sweeps per car.
BENCHMARK(BM_PhysicsStepWithSweeps)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RaycastDownOntoRoad(benchmark::State& state) {
  Time::reset();
  Level level;
  RaycastHit hit;
  float z = 0;
  for (auto _ : state) {
    // Wraps before the road ends: z gets no further than about 1991 of 2000. The ray starts 0.7
    // above the surface and is 1 long, so it reaches the road, and its mask admits only the road's
    // layer 6. No frame is run here, so the cars stay where they were placed.
    z = z > 1990 ? 0 : z + 1.3f;
    benchmark::DoNotOptimize(Physics::raycast({0, 0.7f, z}, Vec3::down(), 1, 1u << 6, hit));
  }
}
BENCHMARK(BM_RaycastDownOntoRoad);

}  // namespace

BENCHMARK_MAIN();
