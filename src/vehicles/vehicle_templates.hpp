#pragma once
// Templates of the vehicles' scene objects, registered with the resource layer:
//   "Vehicles/Car"            root with Body and Car; "RotationPivot" > "CarSpawnPos"; "CollisionParticles"
//   "Vehicles/Models/Sedan", "Vehicles/Models/Van", "Vehicles/Models/Sports"
//                             a coloured box body with a convex mesh collider
//   "Vehicles/CarHealthBar"   a CarUIHealth with its container and fill
//   "Vehicles/SpawnMarker"    a small box marker for spawn points
namespace Kelvaro::Roadvex {

// Safe to call more than once.
void RegisterVehicleTemplates();

}  // namespace Kelvaro::Roadvex
