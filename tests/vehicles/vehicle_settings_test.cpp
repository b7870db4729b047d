/*
 * Checks that vehicle settings read from JSON get sensible defaults, exact failure messages and a
 * model drawn at random. Parsing is tested on JSON values built in place, and loading on the
 * shipped assets and on a temporary folder holding a damaged one. The loading tests change the
 * resource root and clear the cache, both of which are shared by the whole process, so every one
 * of them sets up its own root first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/engine_random.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "support/temp_dir.hpp"
#include "vehicles/car_handler_registry.hpp"
#include "vehicles/vehicle_settings.hpp"

using namespace Kelvaro::Roadvex;
using nlohmann::json;
using roadvex::platform::Failure;
using roadvex::platform::Resources;

namespace {

// Returns the failure's text, or an empty string when the asset loads, so a malformed asset that
// is wrongly accepted shows up as a mismatch. Other exception types are not caught and fail the
// test.
std::string FailureOf(const json& j) {
  try {
    VehicleSettings::FromJson(j, "test.json");
  } catch (const Failure& f) {
    return f.what();
  }
  return "";
}

TEST(VehicleSettingsTest, AMinimalAssetTakesEveryHandlersDefaults) {
  // CarPrefab is the one field given, as an asset without it is refused. The default layer mask of
  // 1 names a single layer, and with no meshes the model path comes back empty.
  const VehicleSettings s = VehicleSettings::FromJson(json{{"CarPrefab", "Vehicles/Car"}});
  EXPECT_EQ(s.CarLayerMask, 1u);
  EXPECT_FLOAT_EQ(s.MovementSettings.manualDrag, 0.96f);
  EXPECT_FLOAT_EQ(s.MovementSettings.movementSpeed, 3.0f);
  EXPECT_FLOAT_EQ(s.MovementSettings.maxSpeed, 50.0f);
  EXPECT_EQ(s.MovementSettings.maxSearchIndex, 120);
  EXPECT_FALSE(s.MovementSettings.autoCorrectToRoad);
  EXPECT_FLOAT_EQ(s.SteeringSettings.maxSpeed, 75.0f);
  EXPECT_FLOAT_EQ(s.RotationSettings.oversteerRecoverySpeed, 10.0f);
  EXPECT_FLOAT_EQ(s.RotationSettings.rotationSpeed, 0.0f);
  EXPECT_FLOAT_EQ(s.ImpactSettings.enemyBumpForce, 150.0f);
  EXPECT_FLOAT_EQ(s.ImpactSettings.vfxImpactOffset, 9.0f);
  EXPECT_FLOAT_EQ(s.AutoSteeringSettings.raySpacing, 1.0f);
  EXPECT_FLOAT_EQ(s.AutoSteeringSettings.maxRandomSteeringTime, 0.6f);
  EXPECT_FLOAT_EQ(s.SpeedControllerSettings.maxCatchupSpeedBoost, 15.0f);
  EXPECT_EQ(s.HealthSettings.health, 100);
  EXPECT_EQ(s.HealthSettings.healthIncreasePerLevel, 1);
  EXPECT_TRUE(s.carMeshes.empty());
  EXPECT_EQ(s.GetVehiclePrefab(), "");
}

TEST(VehicleSettingsTest, MalformedFieldsAreNamedInTheFailure) {
  // Several cases sit close to a limit. Mask 512 is a single bit, so that asset fails only for its
  // missing prefab, while 3 has two bits set and names two layers. The number 1e12 is stored as
  // floating point and is refused as no integer; 5000000000 is an integer but exceeds the 32-bit
  // maximum of 2147483647. Errors inside a settings group carry the group's name after the file's.
  const struct {
    json asset;
    const char* text;
  } cases[] = {
      {json::array(), "test.json must be a JSON object"},
      {json{{"CarLayerMask", 512}}, "test.json: CarPrefab is missing"},
      {json{{"CarPrefab", "C"}, {"CarLayerMask", 3}}, "test.json: CarLayerMask must name exactly one layer"},
      {json{{"CarPrefab", "C"}, {"CarLayerMask", -1}}, "test.json: field CarLayerMask must be a layer mask of 32 bits"},
      {json{{"CarPrefab", "C"}, {"MovementSettings", {{"movementSpeed", "fast"}}}},
       "test.json.MovementSettings: field movementSpeed must be a number"},
      {json{{"CarPrefab", "C"}, {"HealthSettings", {{"health", 1e12}}}},
       "test.json.HealthSettings: field health must be an integer"},
      {json{{"CarPrefab", "C"}, {"HealthSettings", {{"health", 5000000000ll}}}},
       "test.json.HealthSettings: field health must be a 32-bit integer"},
      {json{{"CarPrefab", "C"}, {"MovementSettings", {{"speedLineCurve", {{0}}}}}},
       "test.json.MovementSettings: field speedLineCurve must be a list of keys [time, value, inTangent, outTangent]"},
      {json{{"CarPrefab", "C"}, {"CarComponents", {1, 2}}},
       "test.json: field CarComponents must be a list of names or {\"name\": ...} entries"},
      {json{{"CarPrefab", "C"}, {"carMeshes", "Vehicles/Models/Sedan"}},
       "test.json: field carMeshes must be a list of template paths"},
      {json{{"CarPrefab", "C"}, {"RotationSettings", 5}}, "test.json.RotationSettings must be a JSON object"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf(c.asset), c.text) << c.asset.dump();
}

TEST(VehicleSettingsTest, TheShippedVehiclesLoadAndNameOnlyKnownHandlers) {
  Resources::setRoot(roadvex::testing::sourceDir() / "assets");
  // Assets cached under another root would otherwise be served again, so the cache is cleared
  // whenever the root changes.
  Resources::clearCache();
  for (const char* path : {"vehicles/PlayerVehicle", "vehicles/EnemyVehicle", "vehicles/TrafficVehicle"}) {
    SCOPED_TRACE(path);
    auto s = VehicleSettings::Load(path);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->carMeshes.empty());
    EXPECT_FALSE(s->CarComponents.empty());
    // Assets store bare handler names while the registry looks them up with the namespace prefix.
    // A misspelt name is caught here.
    for (const auto& c : s->CarComponents)
      EXPECT_NE(CarHandlerRegistry::Find(CarHandlerRegistry::kNamespacePrefix + c.name), nullptr) << c.name;
  }
  // What the rest of the game relies on.
  auto player = VehicleSettings::Load("vehicles/PlayerVehicle");
  auto enemy = VehicleSettings::Load("vehicles/EnemyVehicle");
  // Collects the names into a set, so the checks do not depend on the order of the components.
  auto names = [](const VehicleSettings& s) {
    std::set<std::string> n;
    for (auto& c : s.CarComponents) n.insert(c.name);
    return n;
  };
  EXPECT_TRUE(names(*player).count("CarInputHandler"));
  EXPECT_TRUE(names(*player).count("CarSteeringHandler"));
  EXPECT_TRUE(names(*enemy).count("CarSteeringHandler"));
  EXPECT_TRUE(names(*enemy).count("CarHealthHandler"));
  EXPECT_FLOAT_EQ(player->MovementSettings.speedLineCurve.evaluate(1.0f), 0.6f);
}

TEST(VehicleSettingsTest, AMissingOrCorruptAssetFailsWithItsPath) {
  roadvex::testing::TempDir dir;
  // The text breaks off after a comma, so the file is found but cannot be parsed. The other path,
  // "vehicles/Nothing", has no file at all.
  dir.write("vehicles/Broken.json", "{\"CarPrefab\": \"Vehicles/Car\", ");
  Resources::setRoot(dir.path());
  Resources::clearCache();
  EXPECT_THROW(VehicleSettings::Load("vehicles/Nothing"), Failure);
  try {
    VehicleSettings::Load("vehicles/Broken");
    FAIL();
  } catch (const Failure& f) {
    EXPECT_NE(std::string(f.what()).find("Broken"), std::string::npos) << f.what();
  }
  // The temporary folder is deleted when the test ends, so the root goes back to the real assets
  // for later tests.
  Resources::setRoot(roadvex::testing::sourceDir() / "assets");
  Resources::clearCache();
}

TEST(VehicleSettingsTest, ModelsAreDrawnUniformlyFromTheEngineGenerator) {
  VehicleSettings s;
  s.carMeshes = {"a", "b", "c"};
  // The fixed seed makes the 60 draws the same in every run. With an even draw, the chance of
  // missing one of three models would be about 3 × (2/3)^60, less than one in a billion. The test
  // checks that each model turns up, not how often.
  roadvex::platform::EngineRandom::initState(7);
  std::set<std::string> seen;
  for (int i = 0; i < 60; ++i) seen.insert(s.GetVehiclePrefab());
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

}  // namespace
