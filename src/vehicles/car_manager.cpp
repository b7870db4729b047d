/*
 * Fills a level with cars and empties it again. When play starts, the spawner switches off each
 * layout, picks one from the level index, activates it and has it spawn; after the level ends it
 * waits a moment and clears them all. A manager creates its dispatchers before the initializers,
 * which copy the refs, and destroys them after the cars, which have to unregister first.
 */
#include "vehicles/car_manager.hpp"

#include "data/zel_player_data.hpp"
#include "game/update_manager.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/engine_random.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_initializer.hpp"
#include "vehicles/car_spawn_points.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Delegate;
using roadvex::platform::EngineRandom;
using roadvex::platform::Failure;
using roadvex::platform::Quat;
using roadvex::platform::Routine;
using roadvex::platform::SceneObject;

std::shared_ptr<TrackInfo> CarManager::CurrentTrack() const {
  // The type is written with its namespace because the member of the same name hides it inside
  // this class.
  if (Kelvaro::Roadvex::VialithController* c = VialithController.get())
    if (c->currentTrackInfo) return c->currentTrackInfo;
  return trackOverride;
}

// Accepts refs that are already empty, so it can run before the first spawn as well as after a
// level.
void CarManager::destroyDispatchers() {
  if (auto* u = UpdateManager.get()) engine().destroy(u);
  if (auto* f = FixedUpdateManager.get()) engine().destroy(f);
  UpdateManager.reset();
  FixedUpdateManager.reset();
}

void CarManager::SpawnVehicles() {
  // Removes the dispatchers of an earlier spawn, so a repeated call does not leave two sets
  // ticking on this object.
  destroyDispatchers();
  UpdateManager.reset(object().addComponent<Kelvaro::Roadvex::UpdateManager>());
  FixedUpdateManager.reset(object().addComponent<Kelvaro::Roadvex::FixedUpdateManager>());

  CarSpawnPoints* points = spawnPoints.get();
  if (!points) return;
  // A copy: building cars must not disturb the list being walked.
  const std::vector<CarSpawnInfo> infos = points->SpawnPoints();
  for (const CarSpawnInfo& info : infos) {
    SceneObject* marker = info.spawnPoint.get();
    // A spawn point whose marker is gone is skipped; the remaining ones are still built.
    if (!marker) continue;
    const Vec3 position = marker->transform().position();
    const CarInitializerPrefab* prefab = nullptr;
    // The first template with a matching type wins; later duplicates are not used.
    for (const CarInitializerPrefab& p : carInitializerPrefabs)
      if (p.CarType == info.carType) {
        prefab = &p;
        break;
      }
    if (!prefab) throw Failure("No car initializer template for car type {0}", CarTypeName(info.carType));
    SceneObject* holder = engine().createObject("CarInitializer", &transform());
    // This turn does not reach the car: Initialize receives only the position, takes the heading
    // from the road and creates the car without a parent.
    holder->transform().setPositionAndRotation(position, Quat::euler(0.0f, 180.0f, 0.0f));
    auto* initializer = holder->addComponent<CarInitializer>();
    initializer->vehicleSettings = prefab->vehicleSettings;
    initializer->CarType = prefab->CarType;
    // Listed before Initialize runs, so that ClearInitializers also finds an initializer whose
    // build threw halfway.
    _carInitializers.emplace_back(initializer);
    initializer->Initialize(this, position, info.moveWrongWay);
  }
}

void CarManager::ClearInitializers() {
  for (const auto& ref : _carInitializers) {
    CarInitializer* initializer = ref.get();
    if (!initializer) continue;
    initializer->ClearSpawnedCars();
    engine().destroy(&initializer->object());
  }
  _carInitializers.clear();
  destroyDispatchers();
}

// ---- spawner

void CarManagerSpawner::onCreate() {
  ZelGameManager::OnGameStateChanged += Delegate<void(GameState)>::bind<&CarManagerSpawner::StateChanged>(this);
}

// The delegate must name the same method and object as in onCreate for the removal to match.
void CarManagerSpawner::onDestroy() {
  ZelGameManager::OnGameStateChanged -= Delegate<void(GameState)>::bind<&CarManagerSpawner::StateChanged>(this);
}

// The same level index and manager count give the same layout on each attempt. The count must be
// above zero, so StateChanged returns on an empty list before calling this.
int CarManagerSpawner::ChooseLayout(std::int32_t levelIndex, int managerCount) {
  const EngineRandom::State saved = EngineRandom::state();
  EngineRandom::initState(levelIndex);
  const int index = EngineRandom::range(0, managerCount);
  EngineRandom::setState(saved);
  return index;
}

void CarManagerSpawner::StateChanged(GameState state) {
  if (state == GameState::Playing) {
    // Switching off all layouts first keeps one left active earlier from running beside the new
    // choice.
    for (const auto& m : carManagers)
      if (CarManager* manager = m.get()) manager->object().setActive(false);
    if (carManagers.empty()) return;
    const int index = ChooseLayout(ZelPlayerData::levelIndex(), static_cast<int>(carManagers.size()));
    CarManager* chosen = carManagers[static_cast<std::size_t>(index)].get();
    // An empty ref at the drawn index means a level without cars; no other layout is tried.
    if (!chosen) return;
    chosen->object().setActive(true);
    // A broken layout must not abort the level start that announced this state.
    try {
      chosen->SpawnVehicles();
    } catch (const std::exception& e) {
      roadvex::platform::Log::error(std::string("Spawning vehicles stopped: ") + e.what());
    }
  } else if (state == GameState::LevelCompleted || state == GameState::LevelFailed) {
    startRoutine(ClearAfterLevelRoutine());
  }
}

Routine CarManagerSpawner::ClearAfterLevelRoutine() {
  // Real seconds, so a slowed or paused game clock does not delay the clearing.
  co_await roadvex::platform::WaitRealSeconds{1.0f};
  // Goes through all managers, so the routine need not know which one was chosen; for one that
  // spawned nothing, the initializer list is simply empty.
  for (const auto& m : carManagers)
    if (CarManager* manager = m.get()) {
      manager->ClearInitializers();
      manager->object().setActive(false);
    }
}

}  // namespace Kelvaro::Roadvex
