// Cost of the cars' own work: a level's worth of shipped traffic, enemy and player cars on a
// 2 km straight road, one frame of 0.02 s (one physics step with every handler) per iteration.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/physics.hpp"
#include "track/track_info.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_manager.hpp"
#include "vehicles/car_spawn_points.hpp"
#include "vehicles/vehicle_settings.hpp"
#include "vehicles/vehicle_templates.hpp"

using namespace Kelvaro::Roadvex;
using namespace roadvex::platform;

namespace {

struct Level {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>(*engine);
  CarManager* manager = nullptr;

  explicit Level(int trafficCars) {
    Resources::setRoot(std::filesystem::path(__FILE__).parent_path().parent_path() / "assets");
    RegisterVehicleTemplates();
    SceneObject* ground = engine->createObject("Ground");
    ground->setLayer(6);
    ground->transform().setPosition({0, -0.5f, 1000});
    ground->addComponent<BoxCollider>()->setSize({40, 1, 2200});

    std::vector<Vec3> line;
    for (int i = 0; i < 2000; ++i) line.push_back({0, 0, static_cast<float>(i)});
    SceneObject* holder = engine->createObject("Points");
    auto marker = [&](float x, float z) {
      engine->createObject("m", &holder->transform())->transform().setPosition({x, 0.1f, z});
    };
    marker(0, 10);
    marker(2, 40);
    for (int i = 0; i < trafficCars; ++i) marker(i % 2 ? 3.0f : -3.0f, 70.0f + 25.0f * i);
    auto* points = holder->addComponent<CarSpawnPoints>();
    points->spawnPoints[0].carType = CarType::Player;
    points->spawnPoints[1].carType = CarType::Enemy;

    manager = engine->createObject("CarManager")->addComponent<CarManager>();
    manager->trackOverride = std::make_shared<TrackInfo>(line);
    manager->spawnPoints.reset(points);
    manager->CarHealthBarPrefab = "Vehicles/CarHealthBar";
    // The shipped settings with this library's box models (the game's models live with the app).
    auto shipped = [](const char* path) {
      auto s = std::make_shared<VehicleSettings>(*VehicleSettings::Load(path));
      s->carMeshes = {"Vehicles/Models/Sedan"};
      return s;
    };
    manager->carInitializerPrefabs = {{shipped("vehicles/PlayerVehicle"), CarType::Player},
                                      {shipped("vehicles/EnemyVehicle"), CarType::Enemy},
                                      {shipped("vehicles/TrafficVehicle"), CarType::NPC}};
    manager->SpawnVehicles();
    engine->runFrame(0.02f);
  }
};

void BM_CarsOneStep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  for (auto _ : state) level.engine->runFrame(0.02f);
  state.SetItemsProcessed(state.iterations() * (state.range(0) + 2));
}
BENCHMARK(BM_CarsOneStep)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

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
