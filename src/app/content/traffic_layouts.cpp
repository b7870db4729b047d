/*
 * Reads the traffic layouts from JSON, works out where the cars of each one start, and builds the
 * scene objects that hold those starts. parseTrafficLayouts checks the data, placeTraffic turns
 * one layout into midline indices and lane offsets without touching the scene, and buildTraffic
 * makes one CarManager with markers per layout under a common spawner. It also creates the respawn
 * zone, which RespawnSweeper then moves along the road behind the player's car on each update.
 */
#include "app/content/traffic_layouts.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/failure.hpp"
#include "platform/core/json_reader.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/box_collider.hpp"
#include "track/track_info.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_manager.hpp"
#include "vehicles/car_spawn_points.hpp"
#include "vehicles/vehicle_settings.hpp"
#include "vehicles/vehicle_templates.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;
using platform::Failure;
using platform::Quat;
using platform::Vec3;
using nlohmann::json;

namespace {
float num(const json& j, const char* key, float fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) throw Failure("Traffic layouts: {0}.{1} must be a number", where, key);
  float v = j[key].get<float>();
  // Catches numbers that are valid JSON but too large for a float, such as 1e300.
  if (!std::isfinite(v)) throw Failure("Traffic layouts: {0}.{1} must be finite", where, key);
  return v;
}
// A count, index or seed: a number from 0 to `high`, cut toward zero.
double whole(const json& j, const char* key, double fallback, double high, const std::string& where) {
  // The fallback is returned as it is, without the range check.
  if (!j.contains(key)) return fallback;
  if (!roadvex::platform::isNumberWithin(j[key], 0, high))
    throw Failure("Traffic layouts: {0}.{1} must be a number from 0 to {2}", where, key, static_cast<std::uint64_t>(high));
  // Cut only after the range check, so 24.9 becomes 24. The result stays a double because a seed
  // can reach 4294967295, beyond an int but exact in a double.
  return std::trunc(j[key].get<double>());
}
// 1048576, which fits an int and is also exact as a float, the type placeTraffic counts positions
// in.
constexpr double kMaxIndex = 1 << 20;
}  // namespace

// Stops with a Failure at the first bad field, so a caller gets a complete result or none. Only
// "layouts" is required; absent fields take defaults, and unknown ones are ignored.
TrafficLayouts parseTrafficLayouts(const json& j) {
  if (!j.is_object()) throw Failure("Traffic layouts must be a JSON object");
  TrafficLayouts out;
  if (!j.contains("layouts") || !j["layouts"].is_array() || j["layouts"].empty())
    throw Failure("Traffic layouts: layouts must be a non-empty array");
  for (std::size_t i = 0; i < j["layouts"].size(); ++i) {
    const json& l = j["layouts"][i];
    std::string where = "layouts[" + std::to_string(i) + "]";
    if (!l.is_object()) throw Failure("Traffic layouts: {0} must be an object", where);
    TrafficLayout t;
    t.seed = static_cast<std::uint32_t>(whole(l, "seed", 1, 4294967295.0, where));
    t.player = static_cast<int>(whole(l, "player", 20, kMaxIndex, where));
    t.enemy = static_cast<int>(whole(l, "enemy", 70, kMaxIndex, where));
    t.enemyLane = num(l, "enemyLane", 1.5f, where);
    t.traffic = static_cast<int>(whole(l, "traffic", 24, kMaxIndex, where));
    t.wrongWay = num(l, "wrongWay", 0.25f, where);
    t.firstTraffic = static_cast<int>(whole(l, "firstTraffic", 110, kMaxIndex, where));
    if (l.contains("spacing")) {
      const json& s = l["spacing"];
      if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number())
        throw Failure("Traffic layouts: {0}.spacing must be [low, high]", where);
      t.spacingMin = s[0].get<float>();
      t.spacingMax = s[1].get<float>();
    }
    if (t.traffic > 200) throw Failure("Traffic layouts: {0}.traffic must be 0 to 200", where);
    if (t.wrongWay < 0 || t.wrongWay > 1) throw Failure("Traffic layouts: {0}.wrongWay must be 0 to 1", where);
    // Applied to the default spacing too. Equal ends pass: [10, 10] puts the cars a steady 10
    // apart.
    if (!(t.spacingMin >= 8 && t.spacingMax >= t.spacingMin))
      throw Failure("Traffic layouts: {0}.spacing must be at least 8 and rising", where);
    out.layouts.push_back(t);
  }
  if (j.contains("lanes")) {
    if (!j["lanes"].is_array() || j["lanes"].empty()) throw Failure("Traffic layouts: lanes must be a non-empty array");
    // Lanes in the data replace the default ones instead of adding to them.
    out.lanes.clear();
    for (auto& v : j["lanes"]) {
      if (!v.is_number()) throw Failure("Traffic layouts: lanes must hold numbers");
      out.lanes.push_back(v.get<float>());
    }
  }
  out.respawnBehind = num(j, "respawnBehind", out.respawnBehind, "layouts");
  return out;
}

// The same layout, lanes and point count give the same placement, since the generator is seeded
// afresh on each call. When there is traffic to place, `lanes` must hold at least one entry.
std::vector<SpawnPlacement> placeTraffic(const TrafficLayout& layout, const std::vector<float>& lanes, int pointCount) {
  std::vector<SpawnPlacement> out;
  if (pointCount <= 0) return out;
  // Brings any index onto the closed road: with 100 points, 110 becomes 10. Adding pointCount
  // covers the negative remainder C++ gives for a negative index.
  auto wrap = [pointCount](int i) { return ((i % pointCount) + pointCount) % pointCount; };
  // The player first: the cars that follow it may need its object when they are assembled.
  out.push_back({SpawnPlacement::Kind::Player, wrap(layout.player), 0.0f, false});
  out.push_back({SpawnPlacement::Kind::Enemy, wrap(layout.enemy), layout.enemyLane, false});
  std::mt19937 rng(layout.seed);
  std::uniform_real_distribution<float> gap(layout.spacingMin, layout.spacingMax);
  std::uniform_real_distribution<float> chance(0.0f, 1.0f);
  std::vector<float> left, right;
  // Offsets below 0 are the oncoming side; a lane at exactly 0 counts as right.
  for (float l : lanes) (l < 0 ? left : right).push_back(l);
  float at = static_cast<float>(layout.firstTraffic);
  for (int k = 0; k < layout.traffic; ++k) {
    // With lanes on one side only, that side is used whatever wrongWay says, and no chance is
    // drawn. Each car takes its numbers in the order chance, lane, gap; an extra or moved draw
    // would rearrange the cars of existing seeds.
    bool wrong = !left.empty() && (right.empty() || chance(rng) < layout.wrongWay);
    const std::vector<float>& pool = wrong ? left : right;
    float lane = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)];
    out.push_back({SpawnPlacement::Kind::Traffic, wrap(static_cast<int>(at)), lane, wrong});
    // Kept as a float so that fractions add up: from 110, two gaps of 20.6 give indices 110, 130
    // and 151, where cutting each gap would end at 150.
    at += gap(rng);
  }
  return out;
}

CarManagerSpawner* buildTraffic(platform::Engine& engine, VialithController* controller, const std::vector<Vec3>& midline,
                                const TrafficLayouts& layouts) {
  RegisterVehicleTemplates();
  auto player = VehicleSettings::Load("vehicles/PlayerVehicle");
  auto enemy = VehicleSettings::Load("vehicles/EnemyVehicle");
  auto traffic = VehicleSettings::Load("vehicles/TrafficVehicle");
  const int count = static_cast<int>(midline.size());

  platform::SceneObject* spawnerObject = engine.createObject("CarManagerSpawner");
  auto* spawner = spawnerObject->addComponent<CarManagerSpawner>();
  for (std::size_t n = 0; n < layouts.layouts.size(); ++n) {
    platform::SceneObject* managerObject =
        engine.createObject("CarManager" + std::to_string(n + 1), &spawnerObject->transform());
    auto* manager = managerObject->addComponent<CarManager>();
    manager->carInitializerPrefabs = {{player, CarType::Player}, {enemy, CarType::Enemy}, {traffic, CarType::NPC}};
    manager->CarHealthBarPrefab = "Vehicles/CarHealthBar";
    manager->VialithController = controller;
    platform::SceneObject* pointsObject = engine.createObject("SpawnPoints", &managerObject->transform());
    auto* points = pointsObject->addComponent<CarSpawnPoints>();
    points->carSpawnPointVisual = "Vehicles/SpawnMarker";
    if (count < 2) break;
    for (const SpawnPlacement& p : placeTraffic(layouts.layouts[n], layouts.lanes, count)) {
      Vec3 at = midline[static_cast<std::size_t>(p.midlineIndex)];
      // The last point takes the first as its next, closing the loop.
      Vec3 next = midline[static_cast<std::size_t>((p.midlineIndex + 1) % count)];
      Vec3 dir = (next - at);
      // Flattened so that cars start level and the sideways offset stays horizontal; the height
      // still comes from the midline point.
      dir.y = 0;
      dir = dir.normalized();
      // For a road running along +z this is +x, so a positive lateral lies to the right. It is
      // taken from the road's direction, not the car's, so a wrong-way car turns round without
      // changing sides.
      Vec3 right = Vec3::cross(Vec3::up(), dir);
      CarType type = p.kind == SpawnPlacement::Kind::Player ? CarType::Player
                     : p.kind == SpawnPlacement::Kind::Enemy ? CarType::Enemy : CarType::NPC;
      platform::SceneObject* marker = engine.createObject(CarTypeName(type), &pointsObject->transform());
      marker->transform().setPosition(at + right * p.lateral);
      marker->transform().setRotation(Quat::lookRotation(p.wrongWay ? -dir : dir));
      points->spawnPoints.push_back({type, marker, p.wrongWay});
    }
    manager->spawnPoints = points;
    spawner->carManagers.push_back(manager);
    // Switched off once its fields are filled in; the spawner's list keeps hold of it.
    managerObject->setActive(false);
  }

  platform::SceneObject* zone = engine.createObject("RespawnZone");
  zone->setLayer(kRespawnZoneLayer);
  auto* box = zone->addComponent<platform::BoxCollider>();
  box->setIsTrigger(true);
  // Reaches 7 m past the road on either side. With its centre at y = 2, the 6 m height spans -1 to
  // 5 around the road surface.
  box->setSize({VialithController::roadWidth + 14.0f, 6.0f, 6.0f});
  box->setCenter({0, 2.0f, 0});
  auto* sweeper = zone->addComponent<RespawnSweeper>();
  sweeper->metresBehind = layouts.respawnBehind;
  sweeper->road = controller;
  zone->transform().setPosition({0, -500, 0});  // out of the way until a player car exists
  return spawner;
}

void RespawnSweeper::onUpdate() {
  // An empty midline has to stop here, because its size is the divisor below.
  if (!road || !road->currentTrackInfo || road->currentTrackInfo->midline.empty()) return;
  Car* player = nullptr;
  for (Car* c : engine().findComponents<Car>())
    if (c->CarType == CarType::Player && c->Body) player = c;
  if (!player) {
    transform().setPosition({0, -500, 0});
    return;
  }
  const TrackInfo& track = *road->currentTrackInfo;
  Vec3 pos = player->Body->object().transform().position();
  // index_ lives on between updates, so the search is handed the index kept from the previous one.
  track.FindIndexOnRoad(index_, pos, 200);
  const int n = static_cast<int>(track.midline.size());
  // Steps back in whole midline points and wraps past the start: at index 30 of 1000 with 80
  // metres behind, -50 becomes 950.
  int behind = ((index_ - static_cast<int>(metresBehind)) % n + n) % n;
  Vec3 at = track.Point(behind);
  Vec3 dir = track.GetRoadDirection(behind);
  dir.y = 0;
  // Without a horizontal direction the zone faces the default forward, since a zero vector gives
  // no heading.
  transform().setPositionAndRotation(at, Quat::lookRotation(dir.sqrLength() > 0 ? dir : Vec3::forward()));
}

}  // namespace roadvex::app
