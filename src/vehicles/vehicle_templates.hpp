#pragma once
// Templates of the vehicles' scene objects, registered with the resource layer:
//   "Vehicles/Car"            root with Body and Car; "RotationPivot" > "CarSpawnPos"; "CollisionParticles"
//   "Vehicles/ChaseCar"       the same, heavier (the player's and the enemy's cars)
//   "Vehicles/Models/Sedan", "Vehicles/Models/Van", "Vehicles/Models/Sports"
//                             a coloured box body with a convex mesh collider
//   "Vehicles/CarHealthBar"   a CarUIHealth with its container and fill
//   "Vehicles/SpawnMarker"    a small box marker for spawn points
namespace Kelvaro::Roadvex {

// Physics layers the vehicle data uses: the three kinds of car, trigger volumes that send traffic
// back onto the road, and obstacles the cars knock over (the road surfaces are on 6 and 8).
constexpr int kPlayerCarLayer = 9;
constexpr int kEnemyCarLayer = 10;
constexpr int kTrafficCarLayer = 11;
constexpr int kRespawnZoneLayer = 12;
constexpr int kObstacleLayer = 13;

// Template path of the spark effect a car plays where another car hits it (registered by the game's
// content; without it a car gets a plain particle system).
inline constexpr const char* kCollisionSparksTemplate = "Effects/CollisionSparks";

// Safe to call more than once.
void RegisterVehicleTemplates();

}  // namespace Kelvaro::Roadvex
