#pragma once
// One kind of vehicle as a data asset: its physics layer, the car template, the settings of every
// handler, the visual models (one picked at random per car) and the handler list, in order.
//
// JSON (every field optional except CarPrefab; a missing settings record takes the defaults):
//   { "CarLayerMask": 512, "CarPrefab": "Vehicles/Car", "carMeshes": ["Vehicles/Models/Sedan"],
//     "CarComponents": [{"name": "CarMovementHandler"}, "CarSteeringHandler"],
//     "MovementSettings": {"movementSpeed": 3, "speedLineCurve": [[0, 0], [1, 1, 0, 0]]}, ... }
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vehicles/car_auto_steering.hpp"
#include "vehicles/car_health_handler.hpp"
#include "vehicles/car_impact_controller.hpp"
#include "vehicles/car_movement_handler.hpp"
#include "vehicles/car_rotation_handler.hpp"
#include "vehicles/car_speed_controller.hpp"
#include "vehicles/car_steering_handler.hpp"

namespace Kelvaro::Roadvex {

struct CarComponentEntry {
  std::string name;
};

class VehicleSettings {
 public:
  std::uint32_t CarLayerMask = 1;
  std::string CarPrefab;  // template path of the car
  CarRotationHandler::Settings RotationSettings;
  CarMovementHandler::Settings MovementSettings;
  CarSteeringHandler::Settings SteeringSettings;
  CarImpactController::Settings ImpactSettings;
  CarAutoSteering::Settings AutoSteeringSettings;
  CarSpeedController::Settings SpeedControllerSettings;
  CarHealthHandler::Settings HealthSettings;
  std::vector<std::string> carMeshes;  // template paths of the visual models
  std::vector<CarComponentEntry> CarComponents;

  // A model drawn uniformly with the engine's random generator; empty when there is none.
  std::string GetVehiclePrefab() const;

  // Throws Failure naming `origin` and the field for a value of the wrong type or out of range.
  static VehicleSettings FromJson(const nlohmann::json& json, const std::string& origin = "vehicle settings");
  // The data asset at a resource path; Failure when it is missing or malformed.
  static std::shared_ptr<VehicleSettings> Load(const std::string& resourcePath);
};

}  // namespace Kelvaro::Roadvex
