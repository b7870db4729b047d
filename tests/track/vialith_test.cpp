/*
 * Builds small roads from marker data and checks the geometry that comes out: the chain of biarcs
 * between neighbouring markers and the midline sampled along it. The fixture's helpers describe a
 * road as data, buildRoad turns it into a scene road, and the tests then move markers, close the
 * loop or set straight flags to see what is recomputed. Unforced sampling reacts to changes, so
 * the order of edits and sampling calls matters. roadMidline computes the same line from the data
 * alone and serves as a cross-check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "track/road/road_json.hpp"
#include "track/road/vialith.hpp"
#include "track/road/vialith_bump_area.hpp"

namespace Kelvaro::Roadvex {
namespace {

using roadvex::platform::Engine;
using roadvex::platform::Quat;
using roadvex::platform::SceneObject;

// GoogleTest makes a new fixture for each test, so a test starts with its own Engine; roads built
// within one test share it.
class VialithTest : public ::testing::Test {
 protected:
  Vialith* makeRoad(const RoadData& data) { return buildRoad(engine, data); }
  static RoadData road(std::initializer_list<RoadMarkerData> markers, bool closed = false) {
    RoadData d;
    d.markers = markers;
    d.closed = closed;
    return d;
  }
  // Puts a marker on the plane y = 0. The default yaw of 0 points along +x, so markers strung
  // along x without a yaw give a straight road.
  static RoadMarkerData at(float x, float z, float yaw = 0) {
    RoadMarkerData m;
    m.position = {x, 0, z};
    m.yaw = yaw;
    return m;
  }
  Engine engine;
};

TEST_F(VialithTest, NewRoadGetsTwoMarkersAndATwentyPointMidline) {
  RoadData data;
  data.position = {100, 0, 50};
  Vialith* v = makeRoad(data);
  ASSERT_EQ(v->MarkerCount(), 2);
  EXPECT_EQ(v->GetMarker(0)->transform().position(), (Vec3{80, 0, 50}));
  EXPECT_EQ(v->GetMarker(1)->transform().position(), (Vec3{100, 0, 50}));
  EXPECT_FLOAT_EQ(v->GetMarker(0)->heading(), 0.0f);
  EXPECT_FLOAT_EQ(v->GetMarker(1)->heading(), 0.0f);
  ASSERT_NE(v->meshes(), nullptr);
  EXPECT_EQ(v->meshes()->name(), "Meshes");
  EXPECT_EQ(v->segments.segments.size(), 1u);

  std::vector<Vec3> line;
  v->CreateMidline(line, 1.0f, false);
  ASSERT_EQ(line.size(), 20u);
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Samples start one step past marker 0 and end on marker 1, so 20 units at step 1 give 20
    // points and not 21: i = 0 is x = 81, i = 19 is x = 100.
    EXPECT_NEAR(line[i].x, 100.0f - 19.0f + static_cast<float>(i), 1e-4f) << i;
    EXPECT_EQ(line[i].z, 50.0f) << i;
    EXPECT_EQ(line[i].y, 0.0f) << i;
  }
  EXPECT_FLOAT_EQ(v->length(), 20.0f);
  EXPECT_FLOAT_EQ(v->segments.m_length, 20.0f);
}

TEST_F(VialithTest, UnforcedMidlineLeavesListAloneUntilAMarkerMoves) {
  RoadData data;
  data.position = {0, 0, 5};
  Vialith* v = makeRoad(data);
  std::vector<Vec3> line;
  v->CreateMidline(line, 1.0f, false);
  ASSERT_EQ(line.size(), 20u);
  // A made-up point shows whether the list was touched: with no change since the last sampling and
  // no force, it must be neither cleared nor refilled.
  std::vector<Vec3> again{{1, 2, 3}};
  v->CreateMidline(again, 1.0f, false);
  EXPECT_EQ(again, (std::vector<Vec3>{{1, 2, 3}}));
  v->GetMidline(again, 1.0f);  // forced
  EXPECT_EQ(again.size(), 20u);

  // Marker 0 stays at x = -20, so moving marker 1 from 0 to 10 makes the road 30 units long, hence
  // 30 points. The move goes through the transform alone; the road has to notice it by itself.
  v->GetMarker(1)->transform().setPosition({10, 0, 5});
  v->CreateMidline(again, 1.0f, false);
  EXPECT_EQ(again.size(), 30u);
  EXPECT_NEAR(again.back().x, 10.0f, 1e-4f);
}

TEST_F(VialithTest, ClosedRoadOfThreeMarkersEndsBackAtMarkerZero) {
  Vialith* v = makeRoad(road({at(0, 0, 0), at(100, 60, 180), at(-40, 80, 250)}, true));
  EXPECT_TRUE(v->UpdateBiarchChain());
  // Three markers give three biarcs, because the last one runs from marker 2 back to marker 0.
  ASSERT_EQ(v->biarcChain.size(), 3u);
  std::vector<Vec3> line;
  v->GetMidline(line, 1.0f);
  ASSERT_FALSE(line.empty());
  EXPECT_NEAR(line.back().x, 0.0f, 1e-3f);
  EXPECT_NEAR(line.back().z, 0.0f, 1e-3f);
  double sum = 0;
  for (const ArcPair& p : v->biarcChain) sum += p.length();
  EXPECT_NEAR(v->length(), sum, 1e-2);
  // Samples lie one unit apart along the arcs; the chord between them is a hair shorter, and each
  // marker's point closes its biarc early.
  for (std::size_t i = 1; i < line.size(); ++i) EXPECT_LE(Vec3::distance(line[i - 1], line[i]), 1.0001f) << i;
}

TEST_F(VialithTest, AutomaticResolutionFollowsRoadLength) {
  // A resolution of -1 lets the road pick its step: 0.3 for 100 units, 2.0 for 1000. With marker 0
  // at x = 5, the first sample lies at 5.3 or 7.
  for (auto [length, step] : {std::pair{100.0f, 0.3f}, std::pair{1000.0f, 2.0f}}) {
    Vialith* v = makeRoad(road({at(5, 0), at(5 + length, 0)}));
    std::vector<Vec3> line;
    v->GetMidline(line, -1.0f);
    ASSERT_GT(line.size(), 3u);
    EXPECT_NEAR(line[1].x - line[0].x, step, 1e-3f) << length;
    EXPECT_NEAR(line[0].x, 5 + step, 1e-3f) << length;
  }
}

TEST_F(VialithTest, MarkersOnOneSpotDoNotStopTheSamplingOfLaterBiarcs) {
  // Markers 1 and 2 coincide, so the biarc between them has no length. Sampling has to get past it
  // and reach x = 30.5; the gap check catches a skipped stretch in between.
  Vialith* v = makeRoad(road({at(0, 0), at(10.5f, 0), at(10.5f, 0), at(30.5f, 0)}));
  std::vector<Vec3> line;
  v->GetMidline(line, 1.0f);
  ASSERT_FALSE(line.empty());
  EXPECT_NEAR(line.back().x, 30.5f, 1e-4f);
  for (std::size_t i = 1; i < line.size(); ++i) EXPECT_LE(line[i].x - line[i - 1].x, 1.0001f) << i;
  EXPECT_GE(line.size(), 30u);
}

TEST_F(VialithTest, ARoadThroughTheWorldOriginHasNoGapThere) {
  // Samples one unit apart from x = -19 on, then marker 1's point at 20; one sample lands exactly on
  // the origin, and the one after it stays.
  Vialith* v = makeRoad(road({at(-20, 0), at(20, 0)}));
  std::vector<Vec3> line;
  v->GetMidline(line, 1.0f);
  ASSERT_GE(line.size(), 40u);
  EXPECT_NEAR(line.front().x, -19.0f, 1e-4f);
  EXPECT_NEAR(line.back().x, 20.0f, 1e-4f);
  for (std::size_t i = 1; i < line.size(); ++i) EXPECT_LE(line[i].x - line[i - 1].x, 1.0001f) << i;
  // Compared exactly, without a tolerance: roadMidline called with no step has to match the list
  // sampled at step 1.
  EXPECT_EQ(roadMidline(road({at(-20, 0), at(20, 0)})), line);
}

TEST_F(VialithTest, SceneRoadAndDataRoadGiveTheSameMidline) {
  RoadData data = road({at(0, 0, 0), at(120, -40, 30), at(60, -160, 200), at(-50, -90, 120)}, true);
  // The offset makes the test notice if one of the two paths left the road's position out of its
  // points.
  data.position = {10, 0, -5};
  Vialith* v = makeRoad(data);
  std::vector<Vec3> scene;
  v->GetMidline(scene, 1.0f);
  const std::vector<Vec3> pure = roadMidline(data, 1.0f);
  ASSERT_EQ(scene.size(), pure.size());
  for (std::size_t i = 0; i < pure.size(); ++i) {
    EXPECT_NEAR(scene[i].x, pure[i].x, 2e-3f) << i;
    EXPECT_NEAR(scene[i].z, pure[i].z, 2e-3f) << i;
  }
  // And new roads, whose markers the creation step adds (facing the next one on a loop).
  for (bool closed : {false, true}) {
    Engine other;
    RoadData fresh;
    fresh.closed = closed;
    std::vector<Vec3> built;
    buildRoad(other, fresh)->GetMidline(built, 1.0f);
    const auto expected = roadMidline(fresh);
    ASSERT_EQ(built.size(), expected.size()) << closed;
    for (std::size_t i = 0; i < built.size(); ++i) EXPECT_LT(Vec3::distance(built[i], expected[i]), 2e-3f) << i;
  }
}

TEST_F(VialithTest, AddMarkerFacesTheNextMarker) {
  Vialith* v = makeRoad(road({at(0, 0), at(0, 50)}));
  v->AddMarker({0, 0, 25}, 1);  // between the two: faces (0, 0, 50), i.e. +z
  ASSERT_EQ(v->MarkerCount(), 3);
  // Heading 0 is +x and +z reads 270 rather than 90, so headings grow from +x towards -z.
  EXPECT_NEAR(v->GetMarker(1)->heading(), 270.0f, 1e-3f);
  EXPECT_NEAR(v->GetMarker(1)->roadDirection().z, 1.0f, 1e-5f);
  EXPECT_EQ(v->selectedMarker, -1);
  v->AddMarker({0, 0, 80}, 3);  // last of an open road: copies the previous heading
  EXPECT_NEAR(v->GetMarker(3)->heading(), v->GetMarker(2)->heading(), 1e-3f);
}

TEST_F(VialithTest, MarkerNeighboursWrapOnlyWhenClosed) {
  Vialith* v = makeRoad(road({at(0, 0), at(50, 0), at(50, 50)}));
  EXPECT_EQ(v->GetNextMarker(2), nullptr);
  EXPECT_EQ(v->GetPrevMarker(0), nullptr);
  EXPECT_EQ(v->GetNextMarker(-1), nullptr);  // nothing selected
  EXPECT_EQ(v->GetMarker(3), nullptr);
  // Closing makes markers 2 and 0 neighbours in both directions, and the flag has to reach the
  // road's segments, which hold their own.
  v->setClosed(true);
  EXPECT_EQ(v->GetNextMarker(2), v->GetMarker(0));
  EXPECT_EQ(v->GetPrevMarker(0), v->GetMarker(2));
  EXPECT_TRUE(v->segments.m_closed);
}

TEST_F(VialithTest, ClosingARoadClearsAStraightStartOnItsLastMarker) {
  RoadData data = road({at(0, 0), at(50, 0), at(100, 0)});
  data.markers[2].start = true;
  data.markers[0].end = true;
  Vialith* v = makeRoad(data);
  ASSERT_TRUE(v->GetMarker(2)->straight());
  // Sampling comes before the closing so that the true from UpdateBiarchChain below can be put
  // down to setClosed and not to the building of the road.
  std::vector<Vec3> line;
  v->GetMidline(line, 1.0f);
  v->setClosed(true);
  EXPECT_FALSE(v->GetMarker(2)->straight());
  EXPECT_FALSE(v->GetMarker(0)->straight());
  EXPECT_TRUE(v->UpdateBiarchChain());  // the road was marked as changed
  EXPECT_EQ(v->biarcChain.size(), 3u);
}

TEST_F(VialithTest, StraightFlagsExcludeEachOther) {
  Vialith* v = makeRoad({});
  Marker* m = v->GetMarker(0);
  m->setStart(true);
  m->setEnd(true);
  EXPECT_FALSE(m->start());
  EXPECT_TRUE(m->end());
  // The selected marker's own end flag does not rule out the conversion, but a start flag on the
  // marker after it does.
  v->selectedMarker = 0;
  EXPECT_TRUE(v->CanConvertToStraight());
  v->GetMarker(1)->setStart(true);
  EXPECT_FALSE(v->CanConvertToStraight());
}

TEST_F(VialithTest, BumpAreaGetsThreeCorners) {
  SceneObject* o = engine.createObject("Bumps");
  auto* area = o->addComponent<VialithBumpArea>();
  ASSERT_NE(area->markers(), nullptr);
  const auto& corners = area->markers()->transform().children();
  ASSERT_EQ(corners.size(), 3u);
  // The corners lie on a circle of radius 10, at 180 degrees and 60 degrees to either side of +x:
  // 10 * cos 60 = 5 and 10 * sin 60 = 8.660254.
  const Vec3 expected[] = {{-10, 0, 0}, {5, 0, -8.660254f}, {5, 0, 8.660254f}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(corners[i]->localPosition().x, expected[i].x, 1e-4f) << i;
    EXPECT_NEAR(corners[i]->localPosition().z, expected[i].z, 1e-4f) << i;
  }
  // Adding the component has already made the corners, so running the step again must not add
  // more.
  area->CreationStep();
  EXPECT_EQ(area->markers()->transform().childCount(), 3);
}

}  // namespace
}  // namespace Kelvaro::Roadvex
