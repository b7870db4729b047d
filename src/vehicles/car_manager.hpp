#pragma once
// One traffic layout of a level: its spawn points, the templates of the car initializers, and,
// while a level runs, the tick dispatchers and the cars it built.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/game_state.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/core/routine.hpp"
#include "vehicles/car_type.hpp"

namespace Kelvaro::Roadvex {

class Car;
class CarInitializer;
class CarSpawnPoints;
class FixedUpdateManager;
class TrackInfo;
class UpdateManager;
class VehicleSettings;
class VialithController;

// The template of a car initializer: the vehicle it builds and the type of car it makes.
struct CarInitializerPrefab {
  std::shared_ptr<const VehicleSettings> vehicleSettings;
  Kelvaro::Roadvex::CarType CarType = Kelvaro::Roadvex::CarType::NPC;
};

class CarManager : public roadvex::platform::Component {
 public:
  // Set on the component.
  std::vector<CarInitializerPrefab> carInitializerPrefabs;
  roadvex::platform::Ref<CarSpawnPoints> spawnPoints;
  std::string CarHealthBarPrefab;  // template path of the enemy's health bar
  roadvex::platform::Ref<Kelvaro::Roadvex::VialithController> VialithController;
  // Used when no road controller is set (tests, tools): the track the cars follow.
  std::shared_ptr<TrackInfo> trackOverride;

  roadvex::platform::Ref<Kelvaro::Roadvex::UpdateManager> UpdateManager;
  roadvex::platform::Ref<Kelvaro::Roadvex::FixedUpdateManager> FixedUpdateManager;
  roadvex::platform::Ref<Car> PlayerCar;

  // Builds the cars of this layout, one per spawn point in list order. A failure stops spawning
  // there (the cars built so far stay) and reaches the caller.
  void SpawnVehicles();
  void ClearInitializers();

  // The road controller's current track, else trackOverride.
  std::shared_ptr<TrackInfo> CurrentTrack() const;
  const std::vector<roadvex::platform::Ref<CarInitializer>>& Initializers() const { return _carInitializers; }

 private:
  void destroyDispatchers();

  std::vector<roadvex::platform::Ref<CarInitializer>> _carInitializers;
};

// Picks one car manager (traffic layout) per level and clears every car after the level ends.
class CarManagerSpawner : public roadvex::platform::Component {
 public:
  std::vector<roadvex::platform::Ref<CarManager>> carManagers;

  void StateChanged(GameState state);
  // The layout index for a level: drawn from the engine's generator seeded with the level index,
  // leaving the generator's state as it was.
  static int ChooseLayout(std::int32_t levelIndex, int managerCount);

  roadvex::platform::Routine ClearAfterLevelRoutine();

 protected:
  void onCreate() override;
  void onDestroy() override;
};

}  // namespace Kelvaro::Roadvex
