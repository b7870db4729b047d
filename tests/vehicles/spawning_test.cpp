/*
 * Covers how a level's cars come and go: the choice of a layout, the building of its cars when
 * play starts, the clearing after the level ends, and the editing of the marker list the cars are
 * built from. The spawning tests make layouts, hand them to a spawner and then drive only the game
 * manager, so the spawner reacts to state changes as in play. Time matters, since the clear comes
 * a second after the end and the tests step frames to either side of it. The first test and the
 * last one call the layout draw and the marker list directly.
 */
#include "data/zel_player_data.hpp"
#include "platform/core/log.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "vehicle_fixture.hpp"
#include "vehicles/car_movement_handler.hpp"
#include "vehicles/car_spawn_points.hpp"

namespace vehicles_test {
namespace {

using roadvex::platform::EngineRandom;
using roadvex::platform::Material;
using roadvex::platform::MeshRenderer;

// Each call is made under a different seed, 99 and then 5. Equal results show that the draw
// depends on level and count alone, and the unchanged state shows that the shared generator is put
// back afterwards.
TEST(LayoutDrawTest, TheSameLevelAlwaysGetsTheSameLayoutAndOtherRandomNumbersAreUntouched) {
  for (int count : {1, 3}) {
    for (int level = 0; level < 12; ++level) {
      EngineRandom::initState(99);
      const int first = CarManagerSpawner::ChooseLayout(level, count);
      EngineRandom::initState(5);
      const EngineRandom::State before = EngineRandom::state();
      EXPECT_EQ(CarManagerSpawner::ChooseLayout(level, count), first);
      EXPECT_EQ(EngineRandom::state(), before);
      EXPECT_GE(first, 0);
      EXPECT_LT(first, count);
      if (count == 1) {
        EXPECT_EQ(first, 0);
      }
    }
  }
  // The draw between two values leaves the sequence as if it had not happened.
  EngineRandom::initState(42);
  // The first two values after seed 42 are the reference. The second run makes a layout draw
  // between them and must still produce the same pair.
  const float a1 = EngineRandom::value();
  const float a2 = EngineRandom::value();
  EngineRandom::initState(42);
  const float b1 = EngineRandom::value();
  CarManagerSpawner::ChooseLayout(7, 3);
  EXPECT_EQ(b1, a1);
  EXPECT_EQ(EngineRandom::value(), a2);
}

// Builds layouts that are ready for a spawner: a manager without dispatchers, a holder with one
// marker per car, and one vehicle template for each type.
class SpawningTest : public VehicleWorld {
 protected:
  // A layout with spawn markers for the given types at z = 10, 30, 50, ...
  CarManager* Layout(const std::string& name, const std::vector<CarType>& types) {
    CarManager* m = NewCarManager(name);
    m->UpdateManager.reset();  // the spawner makes its own
    m->FixedUpdateManager.reset();
    // Clearing the pointers does not remove the components themselves, so the two that
    // NewCarManager attached are destroyed as well.
    engine.destroy(m->object().getComponent<UpdateManager>());
    engine.destroy(m->object().getComponent<FixedUpdateManager>());
    SceneObject* holder = engine.createObject(name + " points");
    float z = 10;
    for (std::size_t i = 0; i < types.size(); ++i, z += 20) {
      SceneObject* marker = engine.createObject("marker", &holder->transform());
      marker->transform().setPosition(Vec3{0, 0.5f, z});
      marker->addComponent<MeshRenderer>();
    }
    // The markers must exist before this component is added, because it collects the holder's
    // children at that moment. The loop below then indexes one entry per marker.
    auto* points = holder->addComponent<CarSpawnPoints>();
    for (std::size_t i = 0; i < types.size(); ++i) points->spawnPoints[i].carType = types[i];
    m->spawnPoints.reset(points);
    // The NPC template stays last, as the missing-template test removes it with pop_back.
    m->carInitializerPrefabs = {{Vehicle({"CarMovementHandler", "CarRotationHandler"}), CarType::Player},
                                {Vehicle({"CarMovementHandler", "CarHealthHandler"}), CarType::Enemy},
                                {Vehicle({"CarMovementHandler"}), CarType::NPC}};
    return m;
  }
  std::vector<Car*> Cars() const { return engine.findComponents<Car>(true); }
};

TEST_F(SpawningTest, PlayingBuildsTheChosenLayoutAndTheLevelEndClearsItASecondLater) {
  ZelGameManager* gm = GameManager(GameState::MainMenu);
  CarManager* a = Layout("A", {CarType::Player, CarType::Enemy, CarType::NPC});
  CarManager* b = Layout("B", {CarType::Player, CarType::NPC});
  auto* spawner = engine.createObject("Spawner")->addComponent<CarManagerSpawner>();
  spawner->carManagers = {a, b};
  // The index depends on the current level, so the test asks for it instead of assuming one.
  // Layout A gives 3 cars and layout B gives 2, and the checks hold for either.
  const int chosen = CarManagerSpawner::ChooseLayout(ZelPlayerData::levelIndex(), 2);
  CarManager* used = chosen == 0 ? a : b;
  CarManager* unused = chosen == 0 ? b : a;

  gm->StartLevel();
  EXPECT_TRUE(used->object().activeSelf());
  EXPECT_FALSE(unused->object().activeSelf());
  ASSERT_NE(used->UpdateManager.get(), nullptr);
  ASSERT_NE(used->FixedUpdateManager.get(), nullptr);
  const std::size_t expected = chosen == 0 ? 3u : 2u;
  EXPECT_EQ(Cars().size(), expected);
  EXPECT_EQ(used->Initializers().size(), expected);
  ASSERT_NE(used->PlayerCar.get(), nullptr);
  EXPECT_EQ(used->PlayerCar->object().name(), "Vehicle Player");
  // Initializers sit under the manager, turned round; the cars stand at the top of the scene.
  for (auto& init : used->Initializers()) {
    EXPECT_EQ(init->transform().parent(), &used->transform());
    EXPECT_NEAR(init->transform().eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_EQ(init->BuiltCar()->transform().parent(), nullptr);
  }

  gm->LevelFailed();
  // After 0.9 s (45 frames) the cars must still be there. Another 0.2 s brings the total to 1.1 s,
  // past the one-second delay.
  RealSeconds(0.9f);
  EXPECT_EQ(Cars().size(), expected);
  RealSeconds(0.2f);
  EXPECT_TRUE(Cars().empty());
  EXPECT_FALSE(a->object().activeSelf());
  EXPECT_FALSE(b->object().activeSelf());
  EXPECT_EQ(used->UpdateManager.get(), nullptr);
  EXPECT_EQ(used->PlayerCar.get(), nullptr);
  EXPECT_TRUE(used->Initializers().empty());
}

// ResetLevel on its own clears nothing, so two starts of a two-car layout leave four cars. The
// manager's pointers then belong to the second set.
TEST_F(SpawningTest, PlayingAgainWithoutAnEndBuildsAFreshSetAndLeavesTheOldOneBehind) {
  ZelGameManager* gm = GameManager(GameState::MainMenu);
  CarManager* a = Layout("A", {CarType::Player, CarType::NPC});
  auto* spawner = engine.createObject("Spawner")->addComponent<CarManagerSpawner>();
  spawner->carManagers = {a};
  gm->StartLevel();
  // Both pointers are kept from the first run because the second start overwrites them in the
  // manager. The dispatcher's is only compared and never followed.
  UpdateManager* firstDispatcher = a->UpdateManager.get();
  Car* firstPlayer = a->PlayerCar.get();
  gm->ResetLevel();
  gm->StartLevel();
  Steps(1);
  EXPECT_EQ(Cars().size(), 4u);
  EXPECT_NE(a->UpdateManager.get(), firstDispatcher);
  EXPECT_NE(a->PlayerCar.get(), firstPlayer);
  // The first run's player is no longer ticked (its dispatcher is gone): its start penalty stays.
  auto* oldMovement = HandlersOf<CarMovementHandler>(*firstPlayer).at(0);
  auto* newMovement = HandlersOf<CarMovementHandler>(*a->PlayerCar).at(0);
  const float before = oldMovement->SpeedDecrease();
  Steps(10);
  EXPECT_EQ(oldMovement->SpeedDecrease(), before);
  // The new player's value must fall below 3 over the same ten frames, which shows that ticking
  // does change it and that the old car's steady value means something.
  EXPECT_LT(newMovement->SpeedDecrease(), 3.0f);
}

TEST_F(SpawningTest, ALevelRestartedWithinASecondOfItsEndLosesItsCarsToThePendingClear) {
  ZelGameManager* gm = GameManager(GameState::MainMenu);
  CarManager* a = Layout("A", {CarType::Player, CarType::NPC});
  auto* spawner = engine.createObject("Spawner")->addComponent<CarManagerSpawner>();
  spawner->carManagers = {a};
  gm->StartLevel();
  gm->LevelFailed();
  // The clear is due 1 s after LevelFailed. Restarting at 0.5 s does not cancel it, and 0.6 s
  // later, at 1.1 s, it has taken the old pair and the new pair alike.
  RealSeconds(0.5f);
  gm->ResetLevel();
  gm->StartLevel();
  EXPECT_EQ(Cars().size(), 4u);
  RealSeconds(0.6f);
  EXPECT_TRUE(Cars().empty());
  EXPECT_FALSE(a->object().activeSelf());
}

// Markers are handled in list order. The player is built, the first NPC has no template, and
// spawning ends there, so the enemy after it is not built although its template exists. That
// leaves one car and one error for two NPC markers.
TEST_F(SpawningTest, ATypeWithoutATemplateStopsSpawningAndKeepsTheCarsBuilt) {
  ZelGameManager* gm = GameManager(GameState::MainMenu);
  CarManager* a = Layout("A", {CarType::Player, CarType::NPC, CarType::Enemy, CarType::NPC});
  a->carInitializerPrefabs.pop_back();  // no traffic template
  auto* spawner = engine.createObject("Spawner")->addComponent<CarManagerSpawner>();
  spawner->carManagers = {a};
  std::vector<std::string> errors;
  // The listener holds a reference to the local errors vector, so it is removed as soon as the
  // level has started and must not outlive the test.
  const int listener = roadvex::platform::Log::addListener([&](roadvex::platform::LogLevel level, const std::string& t) {
    if (level == roadvex::platform::LogLevel::Error) errors.push_back(t);
  });
  gm->StartLevel();
  roadvex::platform::Log::removeListener(listener);
  EXPECT_EQ(Cars().size(), 1u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("No car initializer template for car type NPC"), std::string::npos) << errors[0];
  EXPECT_EQ(gm->State(), GameState::Playing);  // the level start itself went through
}

TEST_F(SpawningTest, SpawnPointsCollectTheirMarkersAndEditSafely) {
  SceneObject* holder = engine.createObject("Points");
  SceneObject* m0 = engine.createObject("first", &holder->transform());
  m0->addComponent<MeshRenderer>();
  engine.createObject("second", &holder->transform());
  auto* points = holder->addComponent<CarSpawnPoints>();
  // Both children are listed as soon as the component is added, in child order, as NPC and not
  // driving the wrong way. The marker objects are renamed after their type.
  ASSERT_EQ(points->SpawnPoints().size(), 2u);
  EXPECT_EQ(points->SpawnPoints()[0].carType, CarType::NPC);
  EXPECT_FALSE(points->SpawnPoints()[0].moveWrongWay);
  EXPECT_EQ(m0->name(), "NPC");
  EXPECT_FALSE(m0->getComponent<MeshRenderer>()->enabled());  // markers hide at start

  // With two entries the valid indexes are 0 and 1. Both -1 and 2 must leave the list as it is.
  points->DuplicateSpawnPoint(-1);
  points->DuplicateSpawnPoint(2);
  points->RemoveSpecificSpawnPoint(2);
  points->RemoveSpecificSpawnPoint(-1);
  EXPECT_EQ(points->SpawnPoints().size(), 2u);

  points->carSpawnPointVisual = "Vehicles/SpawnMarker";
  points->playerSpawnMaterial = Material::create();
  points->npcSpawnMaterial = Material::create();
  points->enemySpawnMaterial = Material::create();
  points->spawnPoints[0].carType = CarType::Player;
  m0->transform().setPosition(Vec3{4, 0, 9});
  points->DuplicateSpawnPoint(0);
  // The copy goes to the end of the list and takes over the type and position of its source.
  ASSERT_EQ(points->SpawnPoints().size(), 3u);
  EXPECT_EQ(points->SpawnPoints()[2].carType, CarType::Player);
  EXPECT_EQ(points->SpawnPoints()[2].spawnPoint->transform().position(), (Vec3{4, 0, 9}));
  points->UpdateColors();
  EXPECT_EQ(points->SpawnPoints()[2].spawnPoint->getComponent<MeshRenderer>()->sharedMaterial(),
            points->playerSpawnMaterial.get());

  // Removing an entry also destroys its marker object, hence the child count. The list now holds
  // the first marker and its copy.
  points->RemoveSpecificSpawnPoint(1);
  EXPECT_EQ(points->SpawnPoints().size(), 2u);
  EXPECT_EQ(holder->transform().childCount(), 2);

  // A marker destroyed behind the list's back drops out; an unlisted child joins as traffic.
  engine.destroyImmediately(points->spawnPoints[0].spawnPoint.get());
  engine.createObject("third", &holder->transform());
  points->CollectAllSpawnPoints();
  // The surviving copy moves down to index 0 and the new child follows at index 1.
  ASSERT_EQ(points->SpawnPoints().size(), 2u);
  EXPECT_EQ(points->SpawnPoints()[1].carType, CarType::NPC);

  // The value 9 has no material assigned to it, so colouring throws. The entry gets a real type
  // again before the list is emptied.
  points->spawnPoints[0].carType = static_cast<CarType>(9);
  EXPECT_THROW(points->UpdateColors(), std::out_of_range);
  points->spawnPoints[0].carType = CarType::Enemy;
  points->RemoveAllSpawnPoints();
  EXPECT_TRUE(points->SpawnPoints().empty());
  EXPECT_EQ(holder->transform().childCount(), 0);
}

}  // namespace
}  // namespace vehicles_test
