#pragma once
// The spawn markers of one traffic layout: the direct children of this component's object, each
// with the type of car it spawns and whether that car drives against the road.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "vehicles/car_type.hpp"

namespace roadvex::platform {
class Material;
class SceneObject;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

struct CarSpawnInfo {
  CarType carType = CarType::NPC;
  roadvex::platform::Ref<roadvex::platform::SceneObject> spawnPoint;
  bool moveWrongWay = false;
};

class CarSpawnPoints : public roadvex::platform::Component {
 public:
  std::shared_ptr<roadvex::platform::Material> playerSpawnMaterial;
  std::shared_ptr<roadvex::platform::Material> npcSpawnMaterial;
  std::shared_ptr<roadvex::platform::Material> enemySpawnMaterial;
  std::string carSpawnPointVisual;  // template path of a marker object
  std::vector<CarSpawnInfo> spawnPoints;

  const std::vector<CarSpawnInfo>& SpawnPoints() const { return spawnPoints; }

  // Authoring operations (editing a level).
  void AddSpawnPoint();
  void DuplicateSpawnPoint(int index);
  void RemoveSpecificSpawnPoint(int index);
  void RemoveAllSpawnPoints();
  void AddSpawnedSpawnPoint(roadvex::platform::SceneObject* spawnPoint);
  void CollectAllSpawnPoints();
  void UpdateSpawnVisuals();
  // Throws std::out_of_range("type") for a type outside the enumeration.
  void UpdateColors();

 protected:
  void onCreate() override;

 private:
  roadvex::platform::SceneObject* newMarker(CarType type);
};

}  // namespace Kelvaro::Roadvex
