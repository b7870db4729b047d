/*
 * Follows level layouts from JSON text to obstacles standing on a road. Parsing yields a
 * LevelLayout, placeObstacles turns it and a seed into positions along a midline, and
 * instantiating a level template does both and builds the objects under the manager. The template
 * is not handed a road or a level number: a test lays its road and sets the player's level
 * beforehand. Resource root, resource cache and road width are shared by the whole process, so the
 * fixture puts them back around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/content/level_layouts.hpp"
#include "app/content/obstacle_models.hpp"
#include "app/scenes/world_builder.hpp"
#include "app/scenes/world_theme.hpp"
#include "data/zel_player_data.hpp"
#include "game/level_layouts.hpp"
#include "game/zel_level_manager.hpp"
#include "game/zel_random.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/engine_random.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "support/temp_dir.hpp"
#include "track/road/road_json.hpp"
#include "track/road/vialith.hpp"
#include "track/track_info.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/car_impact_controller.hpp"
#include "vehicles/vehicle_templates.hpp"

namespace roadvex::app {
namespace {

using Kelvaro::Roadvex::LevelScript;
using Kelvaro::Roadvex::VialithController;
using Kelvaro::Roadvex::ZelPlayerData;
using Kelvaro::Roadvex::ZelRandom;
using nlohmann::json;
using platform::Body;
using platform::BoxCollider;
using platform::Engine;
using platform::Failure;
using platform::Resources;
using platform::SceneObject;
using platform::Vec3;

std::string levelName(int n) { return "Level" + std::to_string(n); }

// An obstacle as found in a built layout.
struct Found {
  SceneObject* object;
  Vec3 position;
  Vec3 forward;
  // Half the collider's x size, which is the reach across the road once the obstacle heads along
  // it. It stays 0 for a body without a box.
  float halfAcross;
};

// Obstacles are recognised by their Body, so parts of a layout that carry none do not show up in
// the list.
std::vector<Found> obstaclesUnder(SceneObject& root) {
  std::vector<Found> out;
  for (Body* body : root.getComponentsInChildren<Body>(true)) {
    SceneObject& o = body->object();
    auto* box = o.getComponent<BoxCollider>();
    out.push_back({&o, o.transform().position(), o.transform().forward(), box ? box->size().x * 0.5f : 0.0f});
  }
  return out;
}

class LevelLayoutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data.useAsDataFolder();
    Resources::setRoot(testing::sourceDir() / "assets");
    // Clearing follows the change of root, so that nothing loaded from another root is served
    // under the same name.
    Resources::clearCache();
    registerLevelLayouts();
  }
  void TearDown() override {
    // A test may have pointed the root at a temporary folder that is gone by now.
    Resources::setRoot(testing::sourceDir() / "assets");
    Resources::clearCache();
    // The width is static and outlives the engine, so a test's 12 m road would otherwise carry
    // over into the next test.
    VialithController::roadWidth = 8.0f;
  }

  // A straight road along +x from x = 0 to x = `length`, `width` wide.
  VialithController* straightRoad(float length = 1200, float width = 12) {
    // The markers keep their default yaw, which suits a road along +x. The controller's track can
    // be read as soon as this returns, without running a frame.
    Kelvaro::Roadvex::RoadData road;
    road.width = width;
    Kelvaro::Roadvex::RoadMarkerData a, b;
    a.position = {0, 0, 0};
    b.position = {length, 0, 0};
    road.markers = {a, b};
    auto* vialith = Kelvaro::Roadvex::buildRoad(engine, road);
    return vialith->object().addComponent<VialithController>();
  }
  // `n` picks the layout asset and `levelNumber` varies the draw: instantiate(1, 11) builds Level1
  // as level 11 would see it. The level has to be set first because the obstacles are placed
  // during instantiation.
  SceneObject* instantiate(int n, int levelNumber) {
    ZelPlayerData::setLevel(levelNumber);
    return Resources::instantiate("PrefabLevels/" + levelName(n), &manager->transform());
  }

  // The order of these members matters. The physics world and the manager are made from the
  // engine, and on destruction the physics world goes before the engine it refers to.
  testing::TempDir data;
  Engine engine;
  platform::PhysicsWorld physics{engine};
  SceneObject* manager = engine.createObject("LevelManager");
};

TEST_F(LevelLayoutsTest, EveryShippedLayoutParsesAndTheyGrowDenserFromLevelOneToTen) {
  VialithController* road = straightRoad(3000);
  std::vector<std::size_t> counts;
  for (int n = 1; n <= kLevelLayoutCount; ++n) {
    SCOPED_TRACE(levelName(n));
    EXPECT_TRUE(Resources::hasTemplate("PrefabLevels/" + levelName(n)));
    LevelLayout layout;
    ASSERT_NO_THROW(layout = loadLevelLayout(levelName(n)));
    EXPECT_FALSE(layout.groups.empty());
    EXPECT_GE(layout.clearStart, kMinClearStart);
    // Calls the placement directly, so this counts obstacles without creating objects. The start
    // index is 0 and the road is 12 m wide.
    counts.push_back(placeObstacles(layout, road->currentTrackInfo->midline, 0, 12, levelLayoutSeed(layout, n)).size());
    EXPECT_GT(counts.back(), 0u);
  }
  EXPECT_FALSE(Resources::hasTemplate("PrefabLevels/Level11"));
  // Not every step need rise (draws vary), but the far end is clearly busier than the near one.
  EXPECT_LT(counts[0] * 4, counts[9]);
  // Index 0 is Level1, so these two lines require Level5 to lie strictly between Level1 and
  // Level10.
  EXPECT_LT(counts[0], counts[4]);
  EXPECT_LT(counts[4], counts[9]);
}

TEST_F(LevelLayoutsTest, MalformedLayoutsNameTheField) {
  // A document that parses as it stands. Each case changes one value of it, so a failure can be
  // put down to that value.
  const json good = json::parse(R"({"offsetSeed": 1, "spacing": [40, 60],
      "groups": [{"pattern": "row", "kinds": ["barrier"], "count": [1, 2]}],
      "decorations": [{"kind": "flag", "spacing": 50}]})");
  ASSERT_NO_THROW(parseLevelLayout(good, "LevelX"));
  struct Case {
    const char* pointer;  // JSON pointer of the value to replace ("" replaces the whole document)
    json value;
    const char* message;
  };
  // Several messages are cut off before the upper limit, because the check looks for a part of the
  // text and not for the whole of it.
  const std::vector<Case> cases = {
      {"", json::array(), "LevelX must be a JSON object"},
      {"/offsetSeed", 1.5, "offsetSeed must be a whole number"},
      {"/offsetSeed", "7", "offsetSeed must be a whole number"},
      {"/width", -3, "width must be from"},
      {"/clearStart", 20, "clearStart must be from 150"},
      {"/spacing", json::array({60, 40}), "spacing must not fall"},
      {"/spacing", json::array({1, 2}), "spacing must hold values from 5"},
      {"/spacing", "wide", "spacing must be [low, high]"},
      {"/maxObstacles", 5000, "maxObstacles must be from 0 to 200"},
      {"/groups", json::object(), "groups must be an array"},
      {"/groups/0/pattern", "spiral", "groups[0].pattern must be one of"},
      {"/groups/0/kinds", json::array({"cone", "cow"}), "groups[0].kinds must hold cone, barrier, crate or barrel (not \"cow\")"},
      {"/groups/0/kinds", json::array(), "groups[0].kinds must be a non-empty array"},
      {"/groups/0/kinds", json::parse(R"([{"0": "{1}"}])"), R"((not {"0":"{1}"}))"},  // braces quoted as they are
      {"/groups/0/count", json::array({0, 3}), "groups[0].count must hold values from 1 to 12"},
      {"/groups/0/gap", 1, "groups[0].gap must be from 2.5"},
      {"/groups/0/colour", "red", "groups[0].colour is not a known field"},
      {"/decorations/0/kind", "statue", "decorations[0].kind must be one of flag, tyres, sign, lamp"},
      {"/decorations/0/side", "middle", "decorations[0].side must be left, right or both"},
      {"/decorations/0/spacing", 0, "decorations[0].spacing must be from 5"},
      {"/seed", 3, "seed is not a known field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
    json bad = good;
    // Indexing with a JSON pointer replaces an existing value or adds a missing one. That is how
    // `/width` and `/seed`, absent from the good document, get in, and the empty pointer addresses
    // the whole document.
    bad[json::json_pointer(c.pointer)] = c.value;
    try {
      parseLevelLayout(bad, "LevelX");
      // Reached only when parsing returned normally. An exception of another type is not caught
      // here and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.message), std::string::npos) << f.what();
      // The message must also name the layout, so that a bad file can be found among the ten.
      EXPECT_NE(std::string(f.what()).find("LevelX"), std::string::npos) << f.what();
    }
  }
  // Leaving a field out is a different path from giving it a wrong value, and these two have no
  // default to fall back on.
  for (const char* field : {"spacing", "groups"}) {
    json bad = good;
    bad.erase(field);
    EXPECT_THROW(parseLevelLayout(bad, "LevelX"), Failure) << field;
  }
}

TEST_F(LevelLayoutsTest, ABrokenOrMissingAssetFailsBeforeAnythingIsBuilt) {
  // With a road in place a layout would really be built, so an unchanged object count means the
  // failure came first.
  straightRoad();
  testing::TempDir assets;
  std::filesystem::create_directories(assets.path() / "LevelLayouts");
  assets.write("LevelLayouts/Level3.json", R"({"offsetSeed": 3, "spacing": [40, 6)");  // truncated
  assets.write("LevelLayouts/Level4.json", R"({"offsetSeed": 3, "spacing": [40, 60], "groups": [{"kinds": ["cone"]}]})");
  // The templates registered in SetUp stay known by name, but now they read from the temporary
  // folder. It holds a broken Level3, an incomplete Level4 and no Level5.
  Resources::setRoot(assets.path());
  Resources::clearCache();
  // Taken after the road is built, so that the road's own objects are part of the baseline.
  const std::size_t before = engine.objectCount();
  struct Case {
    int level;
    const char* message;
  };
  for (const Case& c : {Case{3, "LevelLayouts/Level3"}, Case{4, "groups[0].pattern is missing"},
                        Case{5, "Level layout asset LevelLayouts/Level5 is missing"}}) {
    SCOPED_TRACE(c.level);
    try {
      instantiate(c.level, 1);
      ADD_FAILURE() << "built";
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.message), std::string::npos) << f.what();
    }
    // A root left behind by a build that failed halfway would raise the count.
    EXPECT_EQ(engine.objectCount(), before);
  }
}

TEST_F(LevelLayoutsTest, EachTemplatePlacesItsObstaclesOnTheRoadPastTheFreeStart) {
  const float roadWidth = 12.0f;
  VialithController* road = straightRoad(1200, roadWidth);
  const Kelvaro::Roadvex::TrackInfo& track = *road->currentTrackInfo;
  // Free stretches are measured from the starting line, which need not lie at x = 0.
  const float startX = track.Point(track.startingLineIndex).x;
  // The track of an open road ends on a copy of its first point; the road ends at its far end.
  float endX = 0;
  for (const Vec3& p : track.midline) endX = std::max(endX, p.x);
  const float roadY = track.Point(track.startingLineIndex).y;
  for (int n = 1; n <= kLevelLayoutCount; ++n) {
    SCOPED_TRACE(levelName(n));
    const LevelLayout layout = loadLevelLayout(levelName(n));
    SceneObject* root = instantiate(n, n);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().parent(), &manager->transform());
    auto* script = root->getComponent<LevelScript>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->offsetSeed, layout.offsetSeed);
    EXPECT_EQ(script->width, layout.width);

    const std::vector<Found> obstacles = obstaclesUnder(*root);
    ASSERT_FALSE(obstacles.empty());
    EXPECT_LE(static_cast<int>(obstacles.size()), layout.maxObstacles);
    // The narrower of the two widths limits the obstacles: a layout 11 m wide on this 12 m road
    // gives 5.5 m to each side.
    const float half = std::min(layout.width, roadWidth) * 0.5f;
    for (const Found& o : obstacles) {
      SCOPED_TRACE(o.object->name() + " at x " + std::to_string(o.position.x));
      // The metre of slack here and at the far end allows for rounding between distance along the
      // track and world x.
      EXPECT_GE(o.position.x - startX, layout.clearStart - 1.0f);
      EXPECT_LE(o.position.x, endX - layout.clearEnd + 1.0f);
      // The road runs along x, so z is the offset from its middle. A 2 m wide obstacle at z = -4
      // reaches 5 m out and still fits within 5.5 m.
      EXPECT_LE(std::abs(o.position.z) + o.halfAcross, half);
      EXPECT_NEAR(o.position.y, roadY, 0.05f);
      EXPECT_NEAR(o.forward.x, 1.0f, 1e-3f);  // heading along the road
      EXPECT_EQ(o.object->layer(), Kelvaro::Roadvex::kObstacleLayer);
    }
    // Removed at once rather than at the end of a frame, since no frame runs here and the layouts
    // would pile up on the same road.
    engine.destroyImmediately(root);
  }
}

TEST_F(LevelLayoutsTest, PlacementFollowsACurvedLoopAndKeepsItsStartFree) {
  auto roadData = Kelvaro::Roadvex::loadRoadAsset("roads/world2");
  auto* vialith = Kelvaro::Roadvex::buildRoad(engine, roadData);
  auto* road = vialith->object().addComponent<VialithController>();
  const Kelvaro::Roadvex::TrackInfo& track = *road->currentTrackInfo;
  const std::vector<Vec3>& line = track.midline;
  // Metres along the loop from the start to each midline point.
  std::vector<float> along(line.size(), 0.0f);
  // A running sum of the steps between points: steps of 3 m and 4 m give 0, 3 and 7. The last
  // entry is therefore the length of the line.
  for (std::size_t i = 1; i < line.size(); ++i)
    along[i] = along[i - 1] + std::sqrt(Kelvaro::Roadvex::SquareDistanceXZ(line[i], line[i - 1]));

  const LevelLayout layout = loadLevelLayout("Level10");
  SceneObject* root = instantiate(10, 10);
  const std::vector<Found> obstacles = obstaclesUnder(*root);
  ASSERT_GT(obstacles.size(), 20u);
  const float half = std::min(layout.width, roadData.width) * 0.5f;
  for (const Found& o : obstacles) {
    // Finds the closest midline point by comparing squared distances, which order the same way as
    // distances and need no root. On a tie the earlier point wins.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
      if (Kelvaro::Roadvex::SquareDistanceXZ(line[i], o.position) < Kelvaro::Roadvex::SquareDistanceXZ(line[nearest], o.position))
        nearest = i;
    SCOPED_TRACE(o.object->name() + " beside point " + std::to_string(nearest));
    // The nearest point is at least as far away as the line itself, because an obstacle may stand
    // between two points. The extra 0.1 m makes room for that.
    EXPECT_LE(std::sqrt(Kelvaro::Roadvex::SquareDistanceXZ(line[nearest], o.position)) + o.halfAcross, half + 0.1f);
    EXPECT_GE(along[nearest], layout.clearStart - 1.0f);
    EXPECT_LE(along[nearest], along.back() - layout.clearEnd + 1.0f);
    // The modulo lets the last point look on to the first one, as the index would otherwise run
    // past the end.
    const Vec3 roadDir = Kelvaro::Roadvex::Unit3(line[(nearest + 1) % line.size()] - line[nearest]);
    // A dot product of 0.97 between unit vectors allows a turn of about 14 degrees, the difference
    // between a bend and its straight segments.
    EXPECT_GT(Vec3::dot(o.forward, roadDir), 0.97f);
  }
}

// Keeps the order in which the bodies are found. Two lists compared with each other must therefore
// agree in order as well as in places.
std::vector<Vec3> positionsOf(SceneObject* root) {
  std::vector<Vec3> out;
  for (const Found& o : obstaclesUnder(*root)) out.push_back(o.position);
  return out;
}

TEST_F(LevelLayoutsTest, TheSameLevelNumberRepeatsItsLayoutAndAnotherOneMovesIt) {
  straightRoad();
  for (int n : {1, 6, 10}) {
    SCOPED_TRACE(levelName(n));
    // The three copies stand in the scene together, but each list is read from its own root, so
    // they do not mix.
    const std::vector<Vec3> first = positionsOf(instantiate(n, n));
    const std::vector<Vec3> again = positionsOf(instantiate(n, n));
    const std::vector<Vec3> later = positionsOf(instantiate(n, n + 10));  // a later level drawing this layout
    // Two empty lists would count as equal, so the comparison means something only with obstacles
    // present.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, again);
    EXPECT_NE(first, later);
  }
}

TEST_F(LevelLayoutsTest, BuildingALayoutLeavesTheSharedRandomSequencesAlone) {
  straightRoad();
  // Both sequences get known states after the road is built, so a change seen below can only come
  // from the layouts.
  ZelRandom::SetSeed(1234);
  platform::EngineRandom::initState(99);
  const auto engineState = platform::EngineRandom::state();
  for (int n = 1; n <= kLevelLayoutCount; ++n) instantiate(n, n);
  EXPECT_EQ(ZelRandom::GetSeed(), 1234);
  EXPECT_EQ(platform::EngineRandom::state(), engineState);
}

TEST_F(LevelLayoutsTest, WithoutARoadTheTemplateBuildsOnlyItsScriptAndLogsNoError) {
  int errors = 0;
  // Counts messages of level Error and lets warnings pass.
  const int listener = platform::Log::addListener([&](platform::LogLevel level, const std::string&) {
    if (level == platform::LogLevel::Error) ++errors;
  });
  SceneObject* root = instantiate(7, 7);
  // Removed before the first ASSERT, which may leave the test early. The listener refers to the
  // local counter and must not outlive it.
  platform::Log::removeListener(listener);
  ASSERT_NE(root, nullptr);
  auto* script = root->getComponent<LevelScript>();
  ASSERT_NE(script, nullptr);
  // The script is filled from the asset even though there is no road to place obstacles on.
  EXPECT_EQ(script->offsetSeed, loadLevelLayout("Level7").offsetSeed);
  EXPECT_EQ(root->transform().childCount(), 0);
  EXPECT_EQ(errors, 0);
}

TEST_F(LevelLayoutsTest, TheCapLeavesOutWholeGroupsEvenlyAndLengthBoundsTheCoveredRoad) {
  // At 5000 m the road is much longer than the layout's 2000 m, so it is `length` that ends the
  // covered stretch.
  VialithController* road = straightRoad(5000);
  const std::vector<Vec3>& line = road->currentTrackInfo->midline;
  LevelLayout layout = parseLevelLayout(json::parse(R"({"spacing": [20, 20], "maxObstacles": 30, "length": 2000,
      "groups": [{"pattern": "line", "kinds": ["cone"], "count": 3, "pitch": 2}]})"), "Capped");
  // A line of three at a pitch of 2 m is 4 m long. Even with 20 m free after each line, more than
  // eighty lines would fit into 2000 m, so the cap of 30 obstacles takes effect.
  const auto placed = placeObstacles(layout, line, 0, 12, 5);
  ASSERT_EQ(placed.size(), 30u);  // ten whole lines of three
  float lo = 1e9f, hi = 0;
  for (const PlacedObstacle& p : placed) {
    lo = std::min(lo, p.distance);
    hi = std::max(hi, p.distance);
  }
  // Ten lines spread over 2000 m stand about 200 m apart. The first must lie within 250 m of the
  // free start and the last beyond 1700 m, which fails if the cap merely cuts off the tail.
  EXPECT_LT(lo, layout.clearStart + 250);
  EXPECT_GT(hi, layout.clearStart + 1700);
  EXPECT_LT(hi, layout.clearStart + layout.length);
  // Relies on the members of a group being next to each other in the result, so that each step of
  // three starts a new line. From first to third is two pitches, 4 m.
  for (std::size_t i = 0; i < placed.size(); i += 3) {  // every line complete: same lateral, 2 m apart
    EXPECT_EQ(placed[i].lateral, placed[i + 2].lateral);
    EXPECT_NEAR(placed[i + 2].distance - placed[i].distance, 4.0f, 1e-3f);
  }
}

TEST_F(LevelLayoutsTest, RowsLeaveAWayThroughAndGroupsNeverOverlap) {
  VialithController* road = straightRoad(3000);
  // Groups 5 to 6 m apart with large counts crowd the road, which makes clashes likely if the
  // placement does not prevent them.
  LevelLayout layout = parseLevelLayout(json::parse(R"({"spacing": [5, 6], "maxObstacles": 200, "width": 11,
      "groups": [{"pattern": "row", "kinds": ["barrier", "crate"], "count": 12, "gap": 4},
                 {"pattern": "cluster", "kinds": ["barrel", "crate"], "count": 6},
                 {"pattern": "scatter", "kinds": ["cone", "barrier"], "count": 5},
                 {"pattern": "line", "kinds": ["cone"], "count": 6, "pitch": 2}]})"),
                                        "Dense");
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const auto placed = placeObstacles(layout, road->currentTrackInfo->midline, 0, 12, seed);
    ASSERT_GT(placed.size(), 100u);
    // Obstacles standing abreast (within a metre along the road) must leave a 4 m opening.
    for (const PlacedObstacle& p : placed) {
      // The stretches across the road taken up near this obstacle, as left and right edges. The
      // obstacle finds itself too, so the list is never empty.
      std::vector<std::pair<float, float>> blocked;
      for (const PlacedObstacle& q : placed)
        if (std::abs(q.position.x - p.position.x) < 0.5f)
          blocked.push_back({q.lateral - ObstacleSpecOf(q.kind).size.x * 0.5f, q.lateral + ObstacleSpecOf(q.kind).size.x * 0.5f});
      std::sort(blocked.begin(), blocked.end());
      // The first opening runs from the left edge of the 11 m layout, at -5.5, to the first
      // obstacle. `reach` is how far right the road is blocked so far.
      float widest = blocked.front().first + 5.5f, reach = blocked.front().second;
      for (auto& [lo, hi] : blocked) {
        // Blocks from -5 to -3 and from 1.5 to 3.5 leave 0.5, 4.5 and 2 m, so the widest is 4.5 m
        // and passes.
        widest = std::max(widest, lo - reach);
        // Taking the larger value matters when one stretch lies inside another: after -4 to 1, a
        // block from -3 to -1 must not pull the reach back to -1.
        reach = std::max(reach, hi);
      }
      widest = std::max(widest, 5.5f - reach);
      EXPECT_GE(widest, 4.0f - 1e-3f) << "at x " << p.position.x << " seed " << seed;
    }
    // No two obstacles stand inside each other.
    for (std::size_t i = 0; i < placed.size(); ++i)
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        const float dx = placed[i].position.x - placed[j].position.x, dz = placed[i].position.z - placed[j].position.z;
        const Vec3 a = ObstacleSpecOf(placed[i].kind).size, b = ObstacleSpecOf(placed[j].kind).size;
        // Obstacles head along x, so their z size counts along the road and their x size across
        // it. Being clear on one axis is enough: sizes of 2 m and 1 m across need centres 1.5 m
        // apart. The small tolerance lets them touch.
        const bool apart = std::abs(dx) >= (a.z + b.z) * 0.5f - 1e-3f || std::abs(dz) >= (a.x + b.x) * 0.5f - 1e-3f;
        EXPECT_TRUE(apart) << ObstacleKindName(placed[i].kind) << " and " << ObstacleKindName(placed[j].kind) << " at x "
                           << placed[i].position.x;
      }
  }
}

}  // namespace
}  // namespace roadvex::app

namespace roadvex::app {
namespace {

// The game's own path: the prefab level manager of a world scene instantiates the layout that the
// level number chooses, on the world's road, and replaces it on a reset.
TEST_F(LevelLayoutsTest, TheLevelManagerOfAWorldPutsItsLayoutOnTheWorldsRoad) {
  BuiltWorld world = buildWorld(engine, loadWorldTheme(2));
  ASSERT_NE(world.road, nullptr);
  auto* levels = manager->addComponent<Kelvaro::Roadvex::ZelLevelPrefabManager>();
  // Set before SetupLevel, which takes the layout's name from it.
  ZelPlayerData::setLevel(4);
  levels->SetupLevel();
  EXPECT_EQ(levels->levelName, "Level4");
  LevelScript* script = levels->level.get();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->offsetSeed, loadLevelLayout("Level4").offsetSeed);
  EXPECT_EQ(script->object().transform().parent(), &manager->transform());
  const std::vector<Vec3> placed = positionsOf(&script->object());
  EXPECT_GT(placed.size(), 10u);

  levels->ResetLevel();
  engine.runFrame(0.0f);  // the old layout goes at the end of the frame
  ASSERT_NE(levels->level.get(), nullptr);
  // The level number has not changed, so the rebuilt layout must repeat the same positions in the
  // same order.
  EXPECT_EQ(positionsOf(&levels->level->object()), placed);
  // One child left shows that the old layout is gone and that the reset did not add a second new
  // one.
  EXPECT_EQ(manager->transform().childCount(), 1);
}

}  // namespace
}  // namespace roadvex::app
