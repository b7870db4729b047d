/*
 * Runs cars under real physics step by step and checks where they end up. The first test starts a
 * level through the game manager, so the spawner and car manager build the cars, then drives three
 * simulated seconds and feeds a pointer drag to steer the player. The second builds one traffic
 * car directly and follows it into a trigger zone, through the pool event, to its new place on the
 * track.
 */
#include "platform/core/device.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/box_collider.hpp"
#include "vehicle_fixture.hpp"
#include "vehicles/car_auto_steering.hpp"
#include "vehicles/car_movement_handler.hpp"
#include "vehicles/car_spawn_points.hpp"
#include "vehicles/car_steering_handler.hpp"

namespace vehicles_test {
namespace {

// The shipped vehicles on a ground slab: a whole level run of cars under real physics.
class ChaseTest : public VehicleWorld {
 protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    physics.setGravity(Vec3{0, -9.81f, 0});
    SceneObject* ground = engine.createObject("Ground");
    ground->setLayer(6);
    ground->transform().setPosition(Vec3{0, -0.5f, 1000});
    // The slab is one unit thick and centred at y −0.5, so its top lies at y 0. With its centre at
    // z 1000 and a length of 2200 it spans z −100 to 2100, which leaves ground under every spawn
    // point and far ahead of it.
    ground->addComponent<roadvex::platform::BoxCollider>()->setSize(Vec3{60, 1, 2200});
    roadvex::platform::Input::reset();
    roadvex::platform::Device::setScreenSize(roadvex::platform::Vec2{800, 600});
    engine.addSystem(&input);
  }
  void TearDown() override {
    // The engine was given a pointer to a member of this fixture, and a derived class's members
    // are destroyed before its base's, so the system has to be taken out first.
    engine.removeSystem(&input);
    roadvex::platform::Input::reset();
    VehicleWorld::TearDown();
  }
  roadvex::platform::InputSystem input;
};

TEST_F(ChaseTest, TheShippedCarsDriveDownTheRoadAndThePlayerCanSteer) {
  ZelGameManager* gm = GameManager(GameState::MainMenu);
  CarManager* m = NewCarManager();
  m->UpdateManager.reset();
  m->FixedUpdateManager.reset();
  SceneObject* holder = engine.createObject("Points");
  const struct {
    CarType type;
    Vec3 at;
  } spawns[] = {{CarType::Player, {0, 0.1f, 10}},
                {CarType::Enemy, {2, 0.1f, 40}},
                {CarType::NPC, {-3, 0.1f, 70}},
                {CarType::NPC, {3, 0.1f, 100}}};
  for (const auto& s : spawns) {
    SceneObject* marker = engine.createObject("m", &holder->transform());
    marker->transform().setPosition(s.at);
  }
  auto* points = holder->addComponent<CarSpawnPoints>();
  // Nothing here sizes spawnPoints, so the component must already hold an entry for each marker;
  // the markers are therefore made children of the holder before it is added. Entry i is taken to
  // belong to marker i.
  for (std::size_t i = 0; i < std::size(spawns); ++i) points->spawnPoints[i].carType = spawns[i].type;
  m->spawnPoints.reset(points);
  // The shipped settings with this library's own box models (the game's models live with the app).
  auto shipped = [](const char* path) {
    // Edits a copy, so replacing the mesh list leaves the settings object returned by Load
    // unchanged.
    auto s = std::make_shared<VehicleSettings>(*VehicleSettings::Load(path));
    s->carMeshes = {"Vehicles/Models/Sedan"};
    return s;
  };
  m->carInitializerPrefabs = {{shipped("vehicles/PlayerVehicle"), CarType::Player},
                              {shipped("vehicles/EnemyVehicle"), CarType::Enemy},
                              {shipped("vehicles/TrafficVehicle"), CarType::NPC}};
  std::vector<CarSteeringHandler*> announced;
  // The event is static and outlives this test, while the delegate captures a local vector by
  // reference, so it is removed again once the level has started.
  auto onSetup = roadvex::platform::Delegate<void(CarSteeringHandler*, CarType)>::callable(
      [&](CarSteeringHandler* s, CarType) { announced.push_back(s); });
  ZelGameManager::PlayerCarSetup += onSetup;
  auto* spawner = engine.createObject("Spawner")->addComponent<CarManagerSpawner>();
  spawner->carManagers = {m};
  gm->StartLevel();
  ZelGameManager::PlayerCarSetup -= onSetup;
  ASSERT_EQ(announced.size(), 4u);
  for (CarSteeringHandler* s : announced) EXPECT_NE(s, nullptr);

  std::vector<Car*> cars = engine.findComponents<Car>();
  ASSERT_EQ(cars.size(), 4u);
  std::vector<float> startZ;
  for (Car* c : cars) startZ.push_back(c->transform().position().z);
  for (int k = 0; k < 15; ++k) {  // three seconds
    Steps(10);
    if (std::getenv("CHASE_TRACE"))
      for (Car* c : cars) {
        const Vec3 p = c->transform().position(), v = c->Body->velocity();
        std::printf("%d %s p=(%.2f %.2f %.2f) v=(%.2f %.2f %.2f) yaw=%.1f pivot=%.1f\n", k, c->object().name().c_str(), p.x, p.y,
                    p.z, v.x, v.y, v.z, c->transform().eulerAngles().y, c->RotationPivot->eulerAngles().y);
      }
  }
  for (std::size_t i = 0; i < cars.size(); ++i) {
    SCOPED_TRACE(cars[i]->object().name());
    EXPECT_TRUE(cars[i]->IsAlive);
    const Vec3 p = cars[i]->transform().position();
    EXPECT_GT(p.z, startZ[i] + 15.0f);
    EXPECT_LT(std::abs(p.x), 12.0f);    // still on the road
    EXPECT_GT(p.y, -0.5f);              // on the ground
    EXPECT_TRUE(HandlersOf<CarMovementHandler>(*cars[i]).at(0)->FoundRoad());
  }
  EXPECT_EQ(gm->State(), GameState::Playing);  // nobody stood still

  // A drag to the right moves the player's car to the right of the road.
  Car* player = m->PlayerCar.get();
  const float x0 = player->transform().position().x;
  roadvex::platform::Input::feedPointerDown(100, 100);
  // A frame runs between press and move so that the press is handled at its own position; the drag
  // then covers 500 of the 800 pixels set as the screen width.
  engine.runFrame(0.02f);
  roadvex::platform::Input::feedPointerMove(600, 100);
  Steps(50);
  roadvex::platform::Input::feedPointerUp();
  Steps(1);
  EXPECT_GT(player->transform().position().x, x0 + 1.0f);
}

}  // namespace
}  // namespace vehicles_test

namespace vehicles_test {
namespace {

TEST_F(VehicleWorld, ATrafficCarDrivingIntoARespawnZoneIsPutBackFurtherOn) {
  CarManager* m = NewCarManager();
  Car* npc = Build(m, Vehicle({"CarMovementHandler"}), CarType::NPC, Vec3{0, 0.5f, 10});
  npc->Body->setUseGravity(false);
  SceneObject* zone = engine.createObject("RespawnZone");
  zone->setLayer(kRespawnZoneLayer);
  zone->transform().setPosition(Vec3{0, 0.5f, 30});
  auto* box = zone->addComponent<roadvex::platform::BoxCollider>();
  // Two units deep around z 30, the box has its near face at z 29, the value the loop below uses
  // to note the time of entry.
  box->setSize(Vec3{20, 4, 2});
  box->setIsTrigger(true);
  Recorder<PoolVehicleEvent> pooled;
  pooled.Listen(*npc->Events());
  float enteredAt = -1;
  for (int i = 0; i < 600 && pooled.seen.empty(); ++i) {
    Steps(1);
    if (enteredAt < 0 && npc->transform().position().z > 29.0f) enteredAt = Time::time();
  }
  ASSERT_EQ(pooled.seen.size(), 1u);
  EXPECT_NEAR(Time::time() - enteredAt, 4.0f, 0.1f);
  EXPECT_GT(pooled.seen[0].CurrentMidlineIndex(), 600);
  // The test road has about one midline index per unit of z, so the car is set down 10 units
  // beyond the index carried by the event.
  EXPECT_NEAR(npc->transform().position().z, static_cast<float>(pooled.seen[0].CurrentMidlineIndex() + 10), 1e-3f);
}

}  // namespace
}  // namespace vehicles_test
