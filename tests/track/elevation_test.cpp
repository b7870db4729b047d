/*
 * Builds short straight roads from marker data and checks the elevation control points they yield,
 * then feeds hand-written keys to the height functions. Marker settings go through buildRoad into
 * a Vialith, whose GetControlPoints returns distances, offsets and positions. The static height
 * functions take such points as keys plus a second list for tilts, so they can be tested without a
 * road. Terrain is registered globally and must be cleared between tests.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "track/road/road_json.hpp"
#include "track/road/terrain_tools.hpp"
#include "track/road/vialith.hpp"

namespace Kelvaro::Roadvex {
namespace {

using roadvex::platform::Engine;

class ElevationTest : public ::testing::Test {
 protected:
  // Terrains are held statically, so a hill left behind would lift the ground under relative
  // markers in a later test.
  void TearDown() override { TerrainTools::ClearTerrains(); }
  // A straight open road along +x: markers at 0, 40 and 100.
  Vialith* straightRoad(std::vector<RoadMarkerData> markers) {
    RoadData d;
    d.markers = std::move(markers);
    return buildRoad(engine, d);
  }
  static RoadMarkerData at(float x) {
    RoadMarkerData m;
    m.position = {x, 0, 0};
    return m;
  }
  // Roads are built inside this engine and handed out as raw pointers, so they are used only while
  // the fixture lives.
  Engine engine;
};

TEST_F(ElevationTest, RelativeControlPointsCarryTheEasedHeightOffset) {
  auto a = at(0), b = at(40), c = at(100);
  a.elevationResolution = 1;  // one extra point halfway to the next marker
  b.heightOffset = 4;
  c.heightOffset = 2;
  a.leftTilt = 0.5f;
  Vialith* v = straightRoad({a, b, c});
  std::vector<ControlPoint> points;
  v->GetControlPoints(points);
  // An assertion, because the checks below index up to points[3].
  ASSERT_EQ(points.size(), 4u);  // 2 + 1 + closing point of the open road
  EXPECT_TRUE(points[0].marker);
  EXPECT_FALSE(points[1].marker);
  EXPECT_TRUE(points[2].marker);
  EXPECT_TRUE(points[3].marker);
  EXPECT_FLOAT_EQ(points[1].distance, 20.0f);
  EXPECT_FLOAT_EQ(points[1].heightOffset, 2.0f);  // halfway of the ease from 0 to 4
  // With relative markers the offset stays in its own field and is not added to y.
  EXPECT_FLOAT_EQ(points[1].position.y, 0.0f);
  // The inserted point takes marker a's tilt unchanged, while its height offset is eased.
  EXPECT_FLOAT_EQ(points[1].leftTilt, 0.5f);
  EXPECT_FLOAT_EQ(points[2].distance, 40.0f);
  EXPECT_FLOAT_EQ(points[2].heightOffset, 4.0f);
  EXPECT_FLOAT_EQ(points[3].distance, 100.0f);
  EXPECT_FLOAT_EQ(points[3].heightOffset, 2.0f);
  EXPECT_FLOAT_EQ(points[3].position.x, 100.0f);
}

// One absolute marker is enough to change both points: a is still relative, yet its height also
// ends up in position.y.
TEST_F(ElevationTest, AbsoluteMarkersPutTheProfileIntoThePosition) {
  TerrainTools::AddTerrain({"hill", {-500, 0, -500}, {1000, 0, 1000}, [](float, float) { return 3.0f; }});
  auto a = at(0), b = at(40);
  b.mode = Mode::Absolute;
  // An absolute height ignores the ground: the result is 10, not 3 + 10.
  b.height = 10;
  a.heightOffset = 1;
  Vialith* v = straightRoad({a, b});
  std::vector<ControlPoint> points;
  v->GetControlPoints(points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_FLOAT_EQ(points[0].position.y, 4.0f);  // ground 3 + offset 1
  // The offset is already inside y, so it must be zero here or it would count twice.
  EXPECT_FLOAT_EQ(points[0].heightOffset, 0.0f);
  EXPECT_FLOAT_EQ(points[1].position.y, 10.0f);
  EXPECT_FLOAT_EQ(points[1].heightOffset, 0.0f);
}

TEST_F(ElevationTest, HeightMethodsPassThroughTheKeysAndDifferBetweenThem) {
  // Initialiser order is position, marker flag, distance, left tilt, right tilt, height offset. A
  // key's height is y plus offset, so the profile is 0, 6 and 0 + 2 = 2.
  std::vector<ControlPoint> keys = {{{0, 0, 0}, true, 0, 0, 0, 0},
                                    {{0, 6, 0}, true, 30, 0, 0, 0},
                                    {{0, 0, 0}, true, 60, 0, 0, 2}};
  const std::vector<ControlPoint> none;
  for (float x : {0.0f, 30.0f, 60.0f}) {
    const float expected = x == 30.0f ? 6.0f : (x == 60.0f ? 2.0f : 0.0f);
    EXPECT_NEAR(Vialith::GetRoadHeightCurve(keys, none, x, true), expected, 1e-4f) << x;
    EXPECT_NEAR(Vialith::GetRoadHeightBiarc(keys, none, x, true), expected, 1e-3f) << x;
    EXPECT_NEAR(Vialith::GetRoadHeightEaseIn(keys, none, x, true), expected, 1e-4f) << x;
  }
  EXPECT_FLOAT_EQ(Vialith::GetRoadHeightEaseIn(keys, none, 15, true), 3.0f);
  EXPECT_FLOAT_EQ(Vialith::GetRoadHeightEaseIn(keys, none, 70, true), 0.0f);  // outside every span
  EXPECT_FLOAT_EQ(Vialith::GetRoadHeightCurve(keys, none, 70, true), 2.0f);   // holds the end value
  // Only bounds are checked between the keys.
  const float biarcMid = Vialith::GetRoadHeightBiarc(keys, none, 15, true);
  EXPECT_GT(biarcMid, 0.0f);
  EXPECT_LT(biarcMid, 6.0f);
  // Tilts are added from the marker points: ease from 1 to 3 on the left, 0 on the right.
  std::vector<ControlPoint> markers = {{{}, true, 0, 1, 0, 0}, {{}, true, 60, 3, 0, 0}};
  // The two lists have separate spans: x = 15 is halfway through the key span 0 to 30, but a
  // quarter through the marker span 0 to 60.
  EXPECT_FLOAT_EQ(Vialith::GetRoadHeightEaseIn(keys, markers, 15, true), 3.0f + EaseInOutCurve(1, 3, 0.25f));
  EXPECT_FLOAT_EQ(Vialith::GetRoadHeightEaseIn(keys, markers, 15, false), 3.0f);
}

TEST_F(ElevationTest, GetRoadHeightFollowsTheMethodSetting) {
  Vialith* v = straightRoad({at(0), at(40)});
  std::vector<ControlPoint> keys = {{{0, 0, 0}, true, 0, 0, 0, 0}, {{0, 6, 0}, true, 30, 0, 0, 0}};
  v->m_elevationMethod = ElevationMethod::EASEIN;
  EXPECT_FLOAT_EQ(v->GetRoadHeight(keys, {}, 15, true), 3.0f);
  // A value that matches no method gives height 0 instead of falling back to one of the curves.
  v->m_elevationMethod = static_cast<ElevationMethod>(7);
  EXPECT_FLOAT_EQ(v->GetRoadHeight(keys, {}, 15, true), 0.0f);
}

TEST_F(ElevationTest, ElevationHandlesUseNeighbourKeys) {
  Vialith* v = straightRoad({at(0), at(40)});
  std::vector<ControlPoint> pts = {{{0, 0, 0}, true, 0, 0, 0, 0},
                                   {{0, 2, 0}, true, 10, 0, 0, 0},
                                   {{0, 2, 0}, true, 20, 0, 0, 0}};
  v->CreateElevation(pts);
  // Span 0 uses keys (0, 0, 1, 2) on an open road; with d01 = 0, c1 = p1 + ½(p2 − p0).
  EXPECT_FLOAT_EQ(pts[0].p1.x, 0.0f);
  EXPECT_FLOAT_EQ(pts[0].p2.x, 10.0f);
  // Handles are 2D, with distance in x and height in y. Here p0 = (0, 0) and p2 = (10, 2), so half
  // the difference is (5, 1).
  EXPECT_FLOAT_EQ(pts[0].c1.x, 5.0f);
  EXPECT_FLOAT_EQ(pts[0].c1.y, 1.0f);
  // Squared lengths weight the handle: span 0 has 10² + 2² = 104 and span 1 has 100, so c2.x = 10
  // − ½ · 20 · 104 / 204, about 4.90.
  EXPECT_NEAR(pts[0].c2.x, 10.0f - 10.0f * 104.0f / 204.0f, 1e-5f);
  EXPECT_FLOAT_EQ(pts[1].p1.y, 2.0f);
  EXPECT_EQ(pts[2].c1, Vec3{});  // the last point starts no span

  roadvex::platform::Vec2 c1, c2;
  Vialith::calcControlPoints({0, 0}, {0, 0}, {0, 0}, {0, 0}, c1, c2);  // all on one spot: no NaN
  EXPECT_EQ(c1, (roadvex::platform::Vec2{0, 0}));
  EXPECT_EQ(c2, (roadvex::platform::Vec2{0, 0}));
}

}  // namespace
}  // namespace Kelvaro::Roadvex
