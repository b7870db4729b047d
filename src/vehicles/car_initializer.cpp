/*
 * Assembles a car in a fixed order: place on the track, template instance, visual model, event
 * channel, handlers, and last the car itself. The injection context is filled before the handler
 * loop because each handler draws its dependencies from it. ProcessHandler sorts the handlers by
 * the interfaces they implement, and the car receives the resulting lists, so its own injection
 * must follow the loop. The car owns the handlers, while this class keeps plain pointers to them.
 */
#include "vehicles/car_initializer.hpp"

#include "game/update_manager.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/text_format.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_handler_registry.hpp"
#include "vehicles/car_manager.hpp"
#include "vehicles/car_steering_handler.hpp"
#include "vehicles/car_ui_health.hpp"
#include "vehicles/vehicle_settings.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;
using roadvex::platform::Quat;
using roadvex::platform::Resources;
using roadvex::platform::SceneObject;
using roadvex::platform::Vec3;

// The manager, settings and track are checked before anything is instantiated, so a failure there
// leaves no object behind. The manager must already hold its dispatchers, since their refs are
// copied here.
void CarInitializer::Initialize(CarManager* carManager, const Vec3& position, bool wrongWay) {
  if (!carManager) throw Failure("CarInitializer needs a car manager");
  if (!vehicleSettings) throw Failure("CarInitializer {0} has no vehicle settings", object().name());
  const VehicleSettings& settings = *vehicleSettings;

  _carManager.reset(carManager);
  _updateManager = carManager->UpdateManager;
  _fixedUpdateManager = carManager->FixedUpdateManager;
  _vialithController = carManager->VialithController;
  const std::shared_ptr<TrackInfo> track = carManager->CurrentTrack();
  if (!track || track->midline.empty()) throw Failure("CarInitializer {0}: the level has no track", object().name());

  const auto count = static_cast<std::int32_t>(track->midline.size());
  track->FindIndexOnRoad(_midlineIndex, position, 10000);
  // The search may return an index past the end of the midline. One subtraction wraps it: with 200
  // points, 203 becomes 3.
  if (_midlineIndex >= count) _midlineIndex -= count;

  // A wrong-way car faces against the road: its heading is what the movement handler pushes along.
  const Vec3 forward = track->GetRoadForward(_midlineIndex, position, 12.0f) * (wrongWay ? -1.0f : 1.0f);
  // A heading of almost no length defines no direction, so the car keeps the identity rotation.
  const Quat rotation = forward.length() > 1e-5f ? Quat::lookRotation(forward, Vec3::up()) : Quat::identity();

  SceneObject* carObject = Resources::instantiate(settings.CarPrefab, nullptr);
  if (!carObject) throw Failure("No car template at {0}", settings.CarPrefab);
  Car* car = carObject->getComponent<Car>();
  if (!car) {
    // The object is not yet in _spawnedCars, so ClearSpawnedCars could not remove it later.
    engine().destroy(carObject);
    throw Failure("The template {0} holds no car", settings.CarPrefab);
  }
  carObject->transform().setPositionAndRotation(position, rotation);
  _car.reset(car);
  // Recorded before the model and handlers are built, so that a car whose build fails further on
  // can still be cleared.
  _spawnedCars.emplace_back(car);

  const std::string modelPath = settings.GetVehiclePrefab();
  if (!modelPath.empty()) {
    roadvex::platform::Transform* parent = car->CarSpawnPos ? car->CarSpawnPos : &carObject->transform();
    if (SceneObject* model = Resources::instantiate(modelPath, parent)) {
      _carCollider.reset(model->getComponentInChildren<roadvex::platform::MeshCollider>(true));
      // Models lie along their local +x; the turn makes them face the car's heading.
      model->transform().setLocalRotation(Quat::euler(0.0f, -90.0f, 0.0f));
    } else {
      // The car still gets built, but without a body shape it would fall through the world.
      roadvex::platform::Log::warning(roadvex::platform::formatText("No car model template at {0}", modelPath));
    }
  }

  // Each build makes a new channel, which keeps one car's events from reaching the handlers of
  // another.
  _carEvents = std::make_shared<CarEvents>();
  if (CarType == CarType::Player) carManager->PlayerCar.reset(car);
  if (CarType == CarType::Enemy && !carManager->CarHealthBarPrefab.empty())
    if (SceneObject* bar = Resources::instantiate(carManager->CarHealthBarPrefab, &carObject->transform()))
      _uiHealthBar.reset(bar->getComponent<CarUIHealth>());

  CarInjectionContext ctx;
  ctx.car = car;
  // The player is looked up at each call, not now: cars are built in spawn order, so this one may
  // come before the player's. The captured ref lets the lookup return null when the manager is
  // gone.
  ctx.playerCarObject = [manager = roadvex::platform::Ref<CarManager>(carManager)]() -> SceneObject* {
    CarManager* m = manager.get();
    Car* player = m ? m->PlayerCar.get() : nullptr;
    return player ? &player->object() : nullptr;
  };
  ctx.body = car->Body.get();
  ctx.collider = _carCollider.get();
  ctx.carEvents = _carEvents;
  ctx.startMidlineIndex = _midlineIndex;
  ctx.carType = CarType;
  // Null unless this is an enemy whose health bar template was found, so handlers have to accept a
  // missing bar.
  ctx.uiHealth = _uiHealthBar.get();
  ctx.trackInfo = track;
  ctx.vialithController = _vialithController.get();
  ctx.rotationPivot = car->RotationPivot;
  ctx.settings = &settings;

  for (const CarComponentEntry& entry : settings.CarComponents) {
    if (entry.name.empty()) continue;
    const CarHandlerRegistry::Entry* type = CarHandlerRegistry::Find(CarHandlerRegistry::kNamespacePrefix + entry.name);
    // A name the registry does not know is skipped without an error, and the car is built without
    // that handler.
    if (!type) continue;
    std::unique_ptr<CarHandler> handler = type->create();
    // The reference is taken before the move empties the pointer. Adoption comes before injection,
    // so the car already owns the handler if injection throws.
    CarHandler& h = *handler;
    car->AdoptHandler(std::move(handler));
    const bool injected = type->inject(h, ctx);
    ProcessHandler(h, injected);
  }

  // Fixed-step handlers are passed to the car, and only the car is registered with the fixed
  // dispatcher below. Per-frame handlers differ: they were registered directly with the update
  // manager.
  car->InjectProperty(_collisionListeners, _triggerListeners, _carEvents, _midlineIndex, CarType,
                      settings.CarLayerMask, track, _fixedTickables);
  car->SetupDirection(wrongWay);
  if (FixedUpdateManager* fixed = _fixedUpdateManager.get()) {
    fixed->Register(car);
    car->TrackFixedDispatcher(fixed);
  }

  // Without a game manager the same announcement is raised as an event. The steering handler is
  // null when the settings name none.
  if (ZelGameManager* gm = ZelGameManager::Instance())
    gm->CarSetup(_carSteeringHandler, CarType);
  else
    ZelGameManager::PlayerCarSetup.raise(_carSteeringHandler, CarType);

  carObject->setName(std::string("Vehicle ") + CarTypeName(CarType));
}

// The injection result is not used: a handler that was not injected is still registered and
// listed, so its callbacks must cope with missing dependencies, as CarImpactController does.
void CarInitializer::ProcessHandler(CarHandler& handler, bool /*injected*/) {
  // If the settings name several steering handlers, the last one is announced.
  if (auto* steering = dynamic_cast<CarSteeringHandler*>(&handler)) _carSteeringHandler = steering;
  if (auto* tickable = dynamic_cast<ITickable*>(&handler)) {
    if (UpdateManager* update = _updateManager.get()) {
      update->Register(tickable);
      if (Car* car = _car.get()) car->TrackTickable(update, tickable);
    }
  }
  // A handler may join several lists. They are only appended to, never cleared, which fits the
  // manager's use of a new initializer for each car.
  if (auto* fixed = dynamic_cast<IFixedTickable*>(&handler)) _fixedTickables.push_back(fixed);
  if (auto* collision = dynamic_cast<ICollisionListener*>(&handler)) _collisionListeners.push_back(collision);
  if (auto* trigger = dynamic_cast<ITriggerListener*>(&handler)) _triggerListeners.push_back(trigger);
}

// Cars already gone are skipped. The others leave the fixed dispatcher before they are destroyed,
// so it does not keep a pointer to a dead car.
void CarInitializer::ClearSpawnedCars() {
  for (const auto& ref : _spawnedCars) {
    Car* car = ref.get();
    if (!car) continue;
    if (FixedUpdateManager* fixed = _fixedUpdateManager.get()) fixed->UnRegister(car);
    engine().destroy(&car->object());
  }
}

}  // namespace Kelvaro::Roadvex
