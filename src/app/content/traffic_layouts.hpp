#pragma once
// The traffic layouts of a world (data asset "TrafficLayouts/World<n>"): one car manager per layout
// under one car-manager spawner, each with its spawn markers for the player, the enemy and the
// traffic, and the respawn zone that keeps traffic coming.
//
//   { "layouts": [ { "seed": 1,              // places the traffic reproducibly
//                    "player": 20,           // midline index of the player's start
//                    "enemy": 70,            // midline index of the enemy's start
//                    "enemyLane": 1.5,       // sideways offset of the enemy from the midline, metres
//                    "traffic": 24,          // number of traffic cars
//                    "wrongWay": 0.25,       // share of them driving against the road
//                    "firstTraffic": 110,    // midline index of the nearest traffic car
//                    "spacing": [35, 80] } ],// metres between traffic cars, low and high
//     "lanes": [-3, 3],                      // sideways offsets of the lanes (negative: left)
//     "respawnBehind": 45 }                  // metres behind the player of the respawn zone
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {
class VialithController;
class CarManagerSpawner;
}  // namespace Kelvaro::Roadvex

namespace roadvex::app {

struct TrafficLayout {
  std::uint32_t seed = 1;
  int player = 20, enemy = 70;
  float enemyLane = 1.5f;
  int traffic = 24;
  float wrongWay = 0.25f;
  int firstTraffic = 110;
  float spacingMin = 35, spacingMax = 80;
};

struct TrafficLayouts {
  std::vector<TrafficLayout> layouts;
  std::vector<float> lanes{-3, 3};
  float respawnBehind = 45;
};

// Throws Failure naming the field for malformed data.
TrafficLayouts parseTrafficLayouts(const nlohmann::json& json);

struct SpawnPlacement {
  enum class Kind { Player, Enemy, Traffic } kind;
  int midlineIndex;
  float lateral;   // metres to the right of the road direction
  bool wrongWay;
};
// Where the cars of one layout start on a track of `pointCount` points (traffic on lanes: cars on
// left lanes drive the wrong way).
std::vector<SpawnPlacement> placeTraffic(const TrafficLayout& layout, const std::vector<float>& lanes, int pointCount);

// Builds the spawner and one car manager per layout for the road of `controller`, whose midline is
// `midline`.
Kelvaro::Roadvex::CarManagerSpawner* buildTraffic(platform::Engine& engine, Kelvaro::Roadvex::VialithController* controller,
                                                  const std::vector<platform::Vec3>& midline, const TrafficLayouts& layouts);

// A trigger on the respawn-zone layer that stays a set distance behind the player's car across the
// whole road: traffic the player has left behind (wrecked or not) drives into it and comes back
// further ahead.
class RespawnSweeper : public platform::Component {
 public:
  float metresBehind = 45;
  Kelvaro::Roadvex::VialithController* road = nullptr;

 protected:
  void onUpdate() override;

 private:
  int index_ = 0;
};

}  // namespace roadvex::app
