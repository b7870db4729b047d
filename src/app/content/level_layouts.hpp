#pragma once
// The ten level layouts: templates "PrefabLevels/Level1".."PrefabLevels/Level10", each built from its
// data asset "LevelLayouts/Level<n>" (assets/LevelLayouts/Level<n>.json). A layout's root carries the
// LevelScript; under it stand the layout's obstacles on the road of the current scene and its
// roadside decorations.
//
//   { "offsetSeed": 7,          // integer; with the level number, seeds the placement
//     "width": 10,              // metres across the road (centred on the midline) obstacles may use;
//                               // never more than the road's own width (default 10)
//     "clearStart": 150,        // metres of road after the start kept free (at least 150, default 150)
//     "clearEnd": 30,           // metres before the start (where the loop closes) kept free (default 30)
//     "length": 2500,           // metres of road after the free start that obstacles cover, at most
//                               // (default 2500: about what a level's minute of driving reaches)
//     "spacing": [60, 90],      // metres from one obstacle group to the next, low and high
//     "maxObstacles": 40,       // at most this many obstacles (0..200, default 120); above it,
//                               // whole groups are left out evenly along the covered road
//     "groups": [               // what stands at each spot, drawn by weight
//       { "pattern": "scatter", // scatter: anywhere across the band, side by side at one spot
//                               // row: side by side across the road, hugging one edge, leaving a gap
//                               // line: one behind the other at one lateral offset, `pitch` apart
//                               // zigzag: alternating left and right, `pitch` apart
//                               // cluster: heaped within `radius` of a point
//         "kinds": ["cone"],    // each obstacle one of these: cone, barrier, crate, barrel
//         "count": [1, 2],      // how many (1..12): [low, high] or one number (default 1)
//         "weight": 3,          // relative chance of this group (default 1)
//         "pitch": 5,           // line, zigzag: metres along the road between obstacles (default 5)
//         "radius": 2,          // cluster: metres (default 2)
//         "gap": 4 } ],         // row, scatter, cluster: metres left free across the road at
//                               // least, so that a car can pass without a hit (default 4)
//     "decorations": [          // visual only, beside the road
//       { "kind": "flag",       // flag, tyres, sign, lamp
//         "spacing": 80,        // metres along the road between two (at least 5)
//         "side": "both",       // left, right or both (default both)
//         "offset": 1.5 } ] }   // metres beyond the road's edge (default 1.5)
//
// Every field except "spacing" and "groups" is optional; unknown fields are errors. Malformed data
// throws Failure naming the layout and the field.
//
// Placement uses a generator of its own seeded with offsetSeed + level number, so building a layout
// draws nothing from the game's or the engine's shared random sequences.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/content/obstacle_models.hpp"
#include "platform/core/math.hpp"

namespace roadvex::app {

enum class ObstaclePattern { Scatter, Row, Line, Zigzag, Cluster };

struct ObstacleGroup {
  ObstaclePattern pattern = ObstaclePattern::Scatter;
  std::vector<ObstacleKind> kinds;
  int countMin = 1, countMax = 1;
  float weight = 1;
  float pitch = 5;
  float radius = 2;
  float gap = 4;
};

enum class RoadSide { Left, Right, Both };

struct LevelDecoration {
  DecorationKind kind = DecorationKind::Flag;
  float spacing = 80;
  RoadSide side = RoadSide::Both;
  float offset = 1.5f;
};

struct LevelLayout {
  std::int32_t offsetSeed = 0;
  float width = 10;
  float clearStart = 150;
  float clearEnd = 30;
  float length = 2500;
  float spacingMin = 60, spacingMax = 90;
  int maxObstacles = 120;
  std::vector<ObstacleGroup> groups;
  std::vector<LevelDecoration> decorations;
};

constexpr int kLevelLayoutCount = 10;
constexpr float kMinClearStart = 150;

// `name` labels the errors ("Level3").
LevelLayout parseLevelLayout(const nlohmann::json& json, const std::string& name);
// The asset "LevelLayouts/<name>"; throws Failure when it is missing or malformed.
LevelLayout loadLevelLayout(const std::string& name);

struct PlacedObstacle {
  ObstacleKind kind;
  int midlineIndex;      // the midline point it stands beside
  float distance;        // metres along the road from the start point
  float lateral;         // metres right of the midline (negative: left)
  platform::Vec3 position;
  platform::Quat rotation;  // faces along the road
};

// Where a layout's obstacles stand on a midline (points about a metre apart; a step longer than 5 m,
// such as an open road's return to its start, is not road) whose start is `startIndex`, for a road
// `roadWidth` wide.
// The same arguments give the same result.
std::vector<PlacedObstacle> placeObstacles(const LevelLayout& layout, const std::vector<platform::Vec3>& midline,
                                           int startIndex, float roadWidth, std::uint32_t seed);

// The seed of a layout for a level number: offsetSeed + level (wrapping).
std::uint32_t levelLayoutSeed(const LevelLayout& layout, std::int32_t levelNumber);

// Builds a layout's root ("Level<n>" named by `name`) with its LevelScript under `parent`, and its
// obstacles and decorations along the road of the engine's VialithController if there is one.
platform::SceneObject* buildLevelLayout(platform::Engine& engine, platform::Transform* parent, const std::string& name,
                                        const LevelLayout& layout, std::int32_t levelNumber);

// Registers "PrefabLevels/Level1".."PrefabLevels/Level10". Each instantiation reads its asset and
// seeds the placement with the player's current level number.
void registerLevelLayouts();

}  // namespace roadvex::app
