#include <gtest/gtest.h>

#include <functional>

#include "app/content/mesh_shapes.hpp"
#include "app/scenes/world_props.hpp"
#include "app/scenes/world_theme.hpp"
#include "platform/core/failure.hpp"

using namespace roadvex::app;
using roadvex::platform::Failure;
using roadvex::platform::MeshData;
using roadvex::platform::Vec3;

// Every face of a convex shape faces away from its centre (front faces are what the renderer draws).
TEST(MeshShapesTest, ConvexShapesFaceOutward) {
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
    ASSERT_GT(m.triangleCount(), 0u) << k.name;
    ASSERT_EQ(m.colors.size(), m.vertices.size()) << k.name;
    const auto& t = m.triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
      Vec3 a = m.vertices[t[i]], b = m.vertices[t[i + 1]], d = m.vertices[t[i + 2]];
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
  EXPECT_NEAR(theme.sky.g, 128 / 255.0f, 1e-6f);
  ASSERT_EQ(theme.props.size(), 1u);
  EXPECT_NEAR(theme.props[0].colors[0].a, 128 / 255.0f, 1e-6f);
  struct Bad { const char* json; const char* needle; };
  for (Bad b : {Bad{R"({})", "road"}, Bad{R"({"road":"r","sky":"blue"})", "sky"},
                Bad{R"({"road":"r","fog":"#12345g"})", "fog"}, Bad{R"({"road":"r","props":{}})", "props"},
                Bad{R"({"road":"r","props":[{"spacing":3}]})", "kind"},
                Bad{R"({"road":"r","props":[{"kind":"trees","spacing":0}]})", "spacing"},
                Bad{R"({"road":"r","fogEnd":"far"})", "fogEnd"}}) {
    try {
      parseWorldTheme(nlohmann::json::parse(b.json));
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find(b.needle), std::string::npos) << e.what();
    }
  }
}

TEST(WorldPropsTest, PropsStayOffEveryStretchOfRoad) {
  // A hairpin: two parallel straights 30 m apart joined at one end. Props beside one straight must
  // not land on the other.
  std::vector<Vec3> midline;
  for (int i = 0; i <= 200; ++i) midline.push_back({0, 0, static_cast<float>(i)});
  for (int i = 0; i <= 200; ++i) midline.push_back({30, 0, static_cast<float>(200 - i)});
  WorldTheme theme;
  theme.seed = 7;
  PropSet rocks;
  rocks.kind = "rocks";
  rocks.spacing = 5;
  rocks.minOffset = 2;
  rocks.maxOffset = 40;
  theme.props = {rocks};
  RoadProximity road(midline);
  std::size_t vertices = 0;
  for (auto& chunk : buildRoadsideProps(theme, midline, 12)) {
    vertices += chunk.mesh.vertices.size();
    for (auto& v : chunk.mesh.vertices) EXPECT_GT(road.distance(v, 20), 6.0f - 0.01f) << v.x << "," << v.z;
  }
  EXPECT_GT(vertices, 0u);
}
