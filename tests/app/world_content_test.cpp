/*
 * Checks the inputs a world is built from and the builders that use them. The shape test needs
 * just a mesh, and the two parser tests feed literal JSON and expect a Failure whose message names
 * the offending field. The prop tests lay hand-made midlines, fix the seed and measure finished
 * vertices against the road, so they need no engine. The last test builds world 2 from the assets
 * folder, drives a body at its edge and then reads the layer collision table the built world ends
 * up with.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/content/mesh_shapes.hpp"
#include "app/content/traffic_layouts.hpp"
#include "app/scenes/world_builder.hpp"
#include "app/scenes/world_props.hpp"
#include "app/scenes/world_theme.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "support/temp_dir.hpp"
#include "vehicles/vehicle_templates.hpp"

using namespace roadvex::app;
using roadvex::platform::Failure;
using roadvex::platform::MeshData;
using roadvex::platform::Vec3;

// Every face of a convex shape faces away from its centre (front faces are what the renderer draws).
TEST(MeshShapesTest, ConvexShapesFaceOutward) {
  // The centre has to lie strictly inside the shape, since the outward test measures from it; its
  // exact place does not matter for a convex shape.
  struct Case {
    const char* name;
    std::function<void(MeshData&)> build;
    Vec3 center;
  };
  const Color c = Color::white();
  std::vector<Case> cases = {
      {"box", [&](MeshData& m) { MeshShapes::addBox(m, {1, 2, 3}, {2, 1, 4}, c, Quat::yaw(30)); }, {1, 2, 3}},
      {"tapered", [&](MeshData& m) { MeshShapes::addTaperedBox(m, {0, 1, 0}, {2, 2, 2}, 0.5f, 0.7f, c); }, {0, 1, 0}},
      {"cylinder", [&](MeshData& m) { MeshShapes::addCylinder(m, {0, 0, 0}, 1, 0.8f, 2, 7, c); }, {0, 1, 0}},
      {"cone", [&](MeshData& m) { MeshShapes::addCylinder(m, {0, 0, 0}, 1, 0, 2, 7, c); }, {0, 0.5f, 0}},
      {"wheel", [&](MeshData& m) { MeshShapes::addWheel(m, {0, 0.3f, 0}, 0.3f, 0.2f, 10, c); }, {0, 0.3f, 0}},
      {"rock", [&](MeshData& m) { MeshShapes::addRock(m, {5, 1, 5}, {2, 1, 1.5f}, c); }, {5, 1, 5}},
  };
  for (auto& k : cases) {
    MeshData m;
    k.build(m);
    // Without this an empty mesh would pass, as the loop below would have nothing to check.
    ASSERT_GT(m.triangleCount(), 0u) << k.name;
    ASSERT_EQ(m.colors.size(), m.vertices.size()) << k.name;
    const auto& t = m.triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
      Vec3 a = m.vertices[t[i]], b = m.vertices[t[i + 1]], d = m.vertices[t[i + 2]];
      // The cross product points to the side from which the corners run in front-face order. From
      // a point inside a convex shape, the way to a face has a positive component along that
      // face's outward normal, so a flipped triangle gives a negative dot product and a zero-area
      // one gives 0; both fail.
      Vec3 n = Vec3::cross(b - a, d - a);
      Vec3 centroid = (a + b + d) / 3.0f;
      EXPECT_GT(Vec3::dot(n, centroid - k.center), 0.0f) << k.name << " triangle " << i / 3;
    }
  }
}

TEST(WorldThemeTest, ParsesColoursAndRejectsBadFields) {
  auto theme = parseWorldTheme(nlohmann::json::parse(
      R"({"road":"roads/x","sky":"#ff8000","props":[{"kind":"trees","spacing":10,"colors":["#00ff0080"]}]})"));
  EXPECT_EQ(theme.road, "roads/x");
  EXPECT_FLOAT_EQ(theme.sky.r, 1.0f);
  // The middle byte of #ff8000 is 0x80, which is 128 of 255, or about 0.502.
  EXPECT_NEAR(theme.sky.g, 128 / 255.0f, 1e-6f);
  ASSERT_EQ(theme.props.size(), 1u);
  // A fourth pair of digits is the alpha, here again 0x80.
  EXPECT_NEAR(theme.props[0].colors[0].a, 128 / 255.0f, 1e-6f);
  // The needle is the text the failure message must contain, so a refusal for some other reason
  // does not count.
  struct Bad { const char* json; const char* needle; };
  // After the first case the road is present throughout, so that its absence cannot hide the field
  // under test.
  for (Bad b : {Bad{R"({})", "road"}, Bad{R"({"road":"r","sky":"blue"})", "sky"},
                Bad{R"({"road":"r","fog":"#12345g"})", "fog"}, Bad{R"({"road":"r","props":{}})", "props"},
                Bad{R"({"road":"r","props":[{"spacing":3}]})", "kind"},
                Bad{R"({"road":"r","props":[{"kind":"trees","spacing":0}]})", "spacing"},
                Bad{R"({"road":"r","fogEnd":"far"})", "fogEnd"}, Bad{R"({"road":"r","seed":-2})", "seed"},
                Bad{R"({"road":"r","seed":1e20})", "seed"}}) {
    try {
      parseWorldTheme(nlohmann::json::parse(b.json));
      // This records a failure without throwing, so the catch below cannot swallow it.
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find(b.needle), std::string::npos) << e.what();
    }
  }
}

TEST(TrafficLayoutsTest, ReadsWholeNumbersAndRejectsOnesOutOfRange) {
  auto layouts = parseTrafficLayouts(nlohmann::json::parse(
      R"({"layouts":[{"seed":4000000000,"player":20.0,"enemy":75,"traffic":24,"firstTraffic":110.7}]})"));
  ASSERT_EQ(layouts.layouts.size(), 1u);
  // 4000000000 is above the signed 32-bit limit of 2147483647 but fits in an unsigned 32-bit
  // value.
  EXPECT_EQ(layouts.layouts[0].seed, 4000000000u);
  EXPECT_EQ(layouts.layouts[0].player, 20);
  // The fraction is cut off, not rounded: 110.7 gives 110, where rounding would give 111.
  EXPECT_EQ(layouts.layouts[0].firstTraffic, 110);
  struct Bad { const char* layout; const char* needle; };
  // The range is checked before the fraction is dropped: -0.5 is refused although truncation would
  // make it 0.
  for (Bad b : {Bad{R"({"seed":-2})", "seed"}, Bad{R"({"seed":1e20})", "seed"}, Bad{R"({"player":-1})", "player"},
                Bad{R"({"enemy":1e30})", "enemy"}, Bad{R"({"traffic":"many"})", "traffic"},
                Bad{R"({"traffic":300})", "traffic"}, Bad{R"({"firstTraffic":-0.5})", "firstTraffic"}}) {
    const std::string text = std::string(R"({"layouts":[)") + b.layout + "]}";
    try {
      parseTrafficLayouts(nlohmann::json::parse(text));
      ADD_FAILURE() << "accepted " << text;
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find(b.needle), std::string::npos) << e.what();
    }
  }
}

TEST(WorldPropsTest, PropsStayOffEveryStretchOfRoad) {
  // A hairpin: two parallel straights 30 m apart joined at one end. Props beside one straight must
  // not land on the other.
  std::vector<Vec3> midline;
  // The two runs go from z = 0 to 200 at x = 0 and back at x = 30, so the join is a single 30 m
  // segment.
  for (int i = 0; i <= 200; ++i) midline.push_back({0, 0, static_cast<float>(i)});
  for (int i = 0; i <= 200; ++i) midline.push_back({30, 0, static_cast<float>(200 - i)});
  WorldTheme theme;
  theme.seed = 7;
  PropSet rocks;
  rocks.kind = "rocks";
  rocks.spacing = 5;
  rocks.minOffset = 2;
  // The reach exceeds the 30 m gap, so rocks offered by one straight can fall on the other and
  // have to be turned away there.
  rocks.maxOffset = 40;
  theme.props = {rocks};
  RoadProximity road(midline);
  std::size_t vertices = 0;
  for (auto& chunk : buildRoadsideProps(theme, midline, 12)) {
    vertices += chunk.mesh.vertices.size();
    // Each vertex is measured, not the rock's centre, so a rock overhanging the 6 m half-width
    // fails too. The 0.01 is slack for rounding.
    for (auto& v : chunk.mesh.vertices) EXPECT_GT(road.distance(v, 20), 6.0f - 0.01f) << v.x << "," << v.z;
  }
  EXPECT_GT(vertices, 0u);
}

// Buildings stand clear of the camera's side reach and are solid boxes of the same size.
TEST(WorldPropsTest, BuildingsAreSolidAndStandBeyondTheCameraReach) {
  std::vector<Vec3> midline;
  for (int i = 0; i < 600; ++i) midline.push_back(Vec3{0, 0, static_cast<float>(i)});
  WorldTheme theme;
  theme.seed = 3;
  PropSet buildings;
  buildings.kind = "buildings";
  buildings.spacing = 20;
  buildings.minOffset = 0;  // asks for less than the camera needs
  buildings.maxOffset = 5;
  theme.props = {buildings};
  RoadProximity road(midline);
  std::size_t solids = 0;
  for (auto& chunk : buildRoadsideProps(theme, midline, 12)) {
    solids += chunk.solids.size();
    for (auto& v : chunk.mesh.vertices) EXPECT_GT(road.distance(v, 40), 6.0f + kCameraSideReach - 0.01f) << v.x;
    // The road runs along x = 0, so the absolute value serves both sides: a box centred at x = -20
    // with size.x 10 has its near face 15 m away.
    for (const SolidBox& b : chunk.solids) EXPECT_GT(std::fabs(b.center.x) - b.size.x * 0.5f, 6.0f);
  }
  EXPECT_GT(solids, 20u);
}

// A car driving flat out at the edge of the world stops at its wall.
TEST(WorldBuilderTest, NoCarCrossesTheBoundaryOrSticksToTheRoadSurface) {
  roadvex::platform::Engine engine;
  roadvex::platform::PhysicsWorld physics{engine};
  roadvex::platform::Resources::setRoot(roadvex::testing::sourceDir() / "assets");
  BuiltWorld world = buildWorld(engine, loadWorldTheme(2));
  // The extent is the full width, so half of it from the centre reaches the +x side.
  const Vec3 edge = world.groundCenter + Vec3{world.groundExtent.x * 0.5f, 0, 0};

  roadvex::platform::SceneObject* car = engine.createObject("Car");
  car->setLayer(Kelvaro::Roadvex::kPlayerCarLayer);
  // Starts 20 m inside the edge and, because of the minus sign on -1, 1 m above the ground centre.
  car->transform().setPosition(edge - Vec3{20, -1, 0});
  auto* body = car->addComponent<roadvex::platform::Body>();
  car->addComponent<roadvex::platform::BoxCollider>()->setSize({2, 1, 4});
  for (int i = 0; i < 150; ++i) {
    // The push is renewed before each step so the wall cannot simply use up the speed, while y is
    // kept so that falling still works. In 150 steps of 0.02 s, 55 m/s would cover 165 m, far past
    // the 20 m to the edge.
    body->setVelocity(Vec3{55, body->velocity().y, 0});
    engine.runFrame(0.02f);
  }
  EXPECT_LT(body->position().x, edge.x);
  // Shows that the car did reach the wall and was not held up on the way.
  EXPECT_GT(body->position().x, edge.x - 5);

  // Cars ride on the ground; the road's surface collider is only for the surface queries, so a
  // car cannot wedge between the two.
  for (int layer : {Kelvaro::Roadvex::kPlayerCarLayer, Kelvaro::Roadvex::kEnemyCarLayer,
                    Kelvaro::Roadvex::kTrafficCarLayer, Kelvaro::Roadvex::kObstacleLayer}) {
    EXPECT_FALSE(physics.layerCollision(kRoadLayer, layer)) << layer;
    EXPECT_TRUE(physics.layerCollision(kGroundLayer, layer)) << layer;
    EXPECT_TRUE(physics.layerCollision(kSolidWorldLayer, layer)) << layer;
  }
}
