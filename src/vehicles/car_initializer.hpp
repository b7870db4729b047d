#pragma once
// Builds one car: creates it from its template, gives it a visual model, creates each handler the
// vehicle settings name, injects every handler with exactly the dependencies it declares, wires
// the handlers into the tick dispatchers and contact lists, injects the car and announces it.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/tickable.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "vehicles/car_handler.hpp"
#include "vehicles/car_type.hpp"

namespace roadvex::platform {
class MeshCollider;
}

namespace Kelvaro::Roadvex {

class Car;
class CarEvents;
class CarManager;
class CarSteeringHandler;
class CarUIHealth;
class FixedUpdateManager;
class UpdateManager;
class VehicleSettings;
class VialithController;

class CarInitializer : public roadvex::platform::Component {
 public:
  std::shared_ptr<const VehicleSettings> vehicleSettings;
  Kelvaro::Roadvex::CarType CarType = Kelvaro::Roadvex::CarType::NPC;

  // Builds one car at a world position; `wrongWay` for a car that drives against the road.
  // A failure (unknown dependency kind, missing template) stops the build and reaches the caller.
  void Initialize(CarManager* carManager, const roadvex::platform::Vec3& position, bool wrongWay);
  // Unregisters every car built here from the fixed-step dispatcher and destroys it.
  void ClearSpawnedCars();

  const std::vector<roadvex::platform::Ref<Car>>& SpawnedCars() const { return _spawnedCars; }
  Car* BuiltCar() const { return _car.get(); }
  std::int32_t MidlineIndex() const { return _midlineIndex; }

 private:
  void ProcessHandler(CarHandler& handler, bool injected);

  roadvex::platform::Ref<Car> _car;
  std::shared_ptr<CarEvents> _carEvents;
  roadvex::platform::Ref<UpdateManager> _updateManager;
  roadvex::platform::Ref<FixedUpdateManager> _fixedUpdateManager;
  roadvex::platform::Ref<VialithController> _vialithController;
  std::vector<ICollisionListener*> _collisionListeners;
  std::vector<ITriggerListener*> _triggerListeners;
  roadvex::platform::Ref<CarManager> _carManager;
  roadvex::platform::Ref<CarUIHealth> _uiHealthBar;
  CarSteeringHandler* _carSteeringHandler = nullptr;
  roadvex::platform::Ref<roadvex::platform::MeshCollider> _carCollider;
  std::vector<roadvex::platform::Ref<Car>> _spawnedCars;
  std::vector<IFixedTickable*> _fixedTickables;
  std::int32_t _midlineIndex = 0;
};

}  // namespace Kelvaro::Roadvex
