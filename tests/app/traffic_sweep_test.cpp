// The shipped auto-steering settings against the game's own car models: the boxes a car sweeps
// ahead for other vehicles must start clear of its own body, whatever its heading, or every car
// would see itself at distance zero all the time.
#include <array>

#include "app/content/car_models.hpp"
#include "platform/physics/sweep_forecast.hpp"
#include "vehicles/car_auto_steering.hpp"
#include "vehicles/vehicle_fixture.hpp"

namespace vehicles_test {
namespace {

using roadvex::platform::Physics;
using roadvex::platform::RaycastHit;
using roadvex::platform::SweepRequest;

TEST_F(VehicleWorld, NoShippedCarSeesItselfAhead) {
  roadvex::app::registerCarModels();
  struct Fleet { const char* settings; CarType type; std::vector<std::string> models; };
  const Fleet fleets[] = {{"vehicles/TrafficVehicle", CarType::NPC, roadvex::app::TrafficCarModelPaths()},
                          {"vehicles/EnemyVehicle", CarType::Enemy, {}}};
  CarManager* manager = NewCarManager();
  ASSERT_NE(Build(manager, Vehicle({}), CarType::Player, Vec3{-500, 0.5f, 0}), nullptr);  // the others follow it
  float x = 0;
  for (const Fleet& fleet : fleets) {
    auto shipped = std::make_shared<VehicleSettings>(*VehicleSettings::Load(fleet.settings));
    std::vector<std::string> models = fleet.models.empty() ? shipped->carMeshes : fleet.models;
    for (const std::string& model : models) {
      auto settings = std::make_shared<VehicleSettings>(*shipped);
      settings->carMeshes = {model};
      for (float heading : {0.0f, 30.0f, 45.0f, 90.0f, 135.0f, 200.0f, 315.0f}) {
        SCOPED_TRACE(model + " heading " + std::to_string(heading));
        x += 60;  // far from every other car
        Car* car = Build(manager, settings, fleet.type, Vec3{x, 0.5f, 100});
        ASSERT_NE(car, nullptr);
        car->transform().setRotation(Quat::yaw(heading));
        auto steering = HandlersOf<CarAutoSteering>(*car);
        ASSERT_EQ(steering.size(), 1u);
        SweepRequest r;
        ASSERT_TRUE(steering[0]->forecastSweeps(r));
        std::array<RaycastHit, SweepRequest::kMaxCenters * 10> hits{};
        std::array<int, SweepRequest::kMaxCenters> counts{};
        const auto n = static_cast<std::size_t>(r.centerCount);
        Physics::boxSweepAllMany(std::span(r.centers).first(n), r.halfExtents, r.direction, r.maxDistance, r.layerMask,
                                 std::span(hits).first(n * 10), std::span(counts).first(n));
        for (std::size_t s = 0; s < n; ++s)
          for (int i = 0; i < counts[s]; ++i) EXPECT_NE(hits[s * 10 + static_cast<std::size_t>(i)].body, car->Body.get());
      }
    }
  }
}

}  // namespace
}  // namespace vehicles_test
