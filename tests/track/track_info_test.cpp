#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "track/track_info.hpp"
#include "track/vialith_controller.hpp"

namespace Kelvaro::Roadvex {
namespace {

// n points one unit apart along +x starting at `start`.
std::vector<Vec3> straight(int n, float start = 10.0f) {
  std::vector<Vec3> line;
  for (int i = 0; i < n; ++i) line.push_back({start + static_cast<float>(i), 0, 0});
  return line;
}

// A closed ring of n points, radius r, centred on the origin: every point lies far from the origin.
std::vector<Vec3> ring(int n, float r) {
  std::vector<Vec3> line;
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * roadvex::platform::kPi * static_cast<float>(i) / static_cast<float>(n);
    line.push_back({r * std::cos(a), 0, r * std::sin(a)});
  }
  return line;
}

class TrackInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { VialithController::roadWidth = 8.0f; }
  void TearDown() override { VialithController::roadWidth = 8.0f; }
};

TEST_F(TrackInfoTest, CopyClosesOnItsFirstPoint) {
  const auto line = ring(400, 80);
  TrackInfo track(line);
  ASSERT_EQ(track.midline.size(), 401u);
  EXPECT_EQ(track.midline.back(), track.midline.front());
  EXPECT_EQ(track.trackLength(), 400);
  EXPECT_EQ(track.finishLineIndex, 400);
  EXPECT_EQ(track.startingLineIndex, 0);
  EXPECT_EQ(track.GetStartingLinePos(), line[0]);
  EXPECT_EQ(track.GetFinishLinePos(), line[0]);
}

TEST_F(TrackInfoTest, EmptyMidlineMakesAnEmptyTrackWhoseQueriesThrow) {
  TrackInfo track({});
  EXPECT_TRUE(track.midline.empty());
  int index = 0;
  EXPECT_THROW(track.FindIndexOnRoad(index, {}, 120), std::out_of_range);
  EXPECT_THROW(track.GetMidlinePoint(0, 0), std::out_of_range);
}

TEST_F(TrackInfoTest, CheckMidlineCases) {
  struct Case {
    const char* name;
    std::vector<Vec3> input;
    std::vector<Vec3> expected;
  };
  const auto line = straight(10);
  auto withDuplicate = line;
  withDuplicate.insert(withDuplicate.begin() + 5, withDuplicate[4]);
  // Along +x to (15, 0, 0), then a right angle to +z: the corner run goes until the line comes
  // back within 2 units of the turn on a step along the previous direction.
  std::vector<Vec3> corner = straight(6);  // 10..15
  for (int i = 1; i <= 4; ++i) corner.push_back({15, 0, static_cast<float>(i)});
  std::vector<Vec3> cornerKept = straight(6);
  // The same right angle at the origin stays (the anchor starts there).
  std::vector<Vec3> nearOrigin = straight(4, -3.0f);  // -3..0
  for (int i = 1; i <= 3; ++i) nearOrigin.push_back({0, 0, static_cast<float>(i)});
  // A fold-back that returns: the points after the kink go up to and including the first one that
  // lies within 2 units of the kink and continues the direction of the step before it.
  std::vector<Vec3> foldBack = {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}, {11, 0, 0.2f}, {12.5f, 0, 0.2f}, {13, 0, 0}, {14, 0, 0}};
  const Case cases[] = {
      {"two_points", {{5, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {5, 0, 0}}},
      {"straight", line, line},
      {"duplicate", withDuplicate, line},
      {"right_angle", corner, cornerKept},
      {"near_origin", nearOrigin, nearOrigin},
      {"fold_back", foldBack, {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}, {14, 0, 0}}},
  };
  for (const Case& c : cases) {
    auto road = c.input;
    TrackInfo::CheckMidline(road);
    EXPECT_EQ(road, c.expected) << c.name;
  }
}

TEST_F(TrackInfoTest, FindIndexOnRoadWalksForwardAndKeepsTheLowerIndexOnATie) {
  TrackInfo track(ring(600, 100));
  int index = 0;
  EXPECT_TRUE(track.FindIndexOnRoad(index, track.midline[8] * 1.02f, 120));
  EXPECT_EQ(index, 8);
  // At most maxSearch steps per call.
  index = 0;
  EXPECT_TRUE(track.FindIndexOnRoad(index, track.midline[5], 3));
  EXPECT_EQ(index, 3);

  TrackInfo line(straight(400));
  index = 0;
  EXPECT_TRUE(line.FindIndexOnRoad(index, {20.5f, 0, 0}, 120));  // between points 10 and 11
  EXPECT_EQ(index, 10);
}

TEST_F(TrackInfoTest, OnRoadThresholdUsesRoadWidth) {
  TrackInfo line(straight(400));
  struct Case {
    float width, side;
    bool onRoad;
  };
  for (const Case& c : {Case{8, 12, true}, Case{8, 13, false}, Case{12, 15.5f, true}, Case{12, 15.7f, false}}) {
    VialithController::roadWidth = c.width;
    int index = 100;
    EXPECT_EQ(line.FindIndexOnRoad(index, {110.0f, 0, c.side}, 120), c.onRoad) << c.width << " " << c.side;
  }
}

TEST_F(TrackInfoTest, LostCarScansFromTenBackAndWrapsPastTheEnd) {
  TrackInfo track(ring(500, 100));  // points about 1.26 apart
  const int n = static_cast<int>(track.midline.size());
  ASSERT_EQ(n, 501);
  // Off the road with cached index 3: the index becomes 3 − 10 + n and the scan starts five
  // before it, at n − 12, whose point is the first one nearer than point n − 7.
  int index = 3;
  EXPECT_TRUE(track.FindIndexOnRoad(index, track.midline[static_cast<std::size_t>(n - 10)], 120));
  EXPECT_EQ(index, n - 12);
  // From index 14 the scan starts at n − 1 and runs past the end; the first on-road improvement
  // (point 1) wins over the nearest point (point 2), and the index is reduced modulo n.
  index = 14;
  EXPECT_TRUE(track.FindIndexOnRoad(index, track.midline[2] * 0.9f + track.midline[3] * 0.1f, 120));
  EXPECT_EQ(index, 1);
  // The same scan off the road keeps the nearest point's index as counted past the end.
  index = 14;
  EXPECT_FALSE(track.FindIndexOnRoad(index, track.midline[2] * 1.5f, 120));
  EXPECT_EQ(index, n + 2);
  // Far off everything: false, and no crash.
  index = 50;
  EXPECT_FALSE(track.FindIndexOnRoad(index, {0, 0, 0}, 120));
  index = 50;
  EXPECT_FALSE(track.FindIndexOnRoad(index, {0, 0, 0}, -1));
}

// The lost-car scan walks its window point by point: the first point nearer than every one before
// it and inside the road ends it; failing that, the first nearest point of the window is kept.
int ScanOneByOne(const TrackInfo& track, int index, const Vec3& pos, int maxSearch) {
  const float threshold = VialithController::roadWidth * VialithController::roadWidth + 100.0f;
  const int n = static_cast<int>(track.midline.size());
  index -= 10;
  if (index <= 4) index += n;
  float best = SquareDistanceXZ(track.Point(index), pos);
  const std::int64_t from = index - 5, end = from + (maxSearch < 0 ? n : std::min(n, maxSearch)) + 5;
  for (std::int64_t k = from; k < end; ++k) {
    const float d = SquareDistanceXZ(track.Point(k), pos);
    if (d < best) {
      best = d;
      index = static_cast<int>(k);
      if (best < threshold) break;
    }
  }
  return SquareDistanceXZ(track.Point(index), pos) < threshold ? index % n : index;
}

TEST_F(TrackInfoTest, LostCarScanMatchesThePointByPointWalk) {
  // A wobbly ring, positions near and far off it, windows of every length around the wrap.
  std::vector<Vec3> line = ring(503, 100);
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = line[i] * (1.0f + 0.03f * std::sin(0.37f * static_cast<float>(i)));
  const TrackInfo track(line);
  const int n = static_cast<int>(track.midline.size());
  std::mt19937 random(5);
  std::uniform_int_distribution<int> anyIndex(0, n - 1), anyLimit(-1, 140);
  std::uniform_real_distribution<float> offset(-60.0f, 60.0f);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const int start = anyIndex(random), limit = anyLimit(random);
    const Vec3 near = track.midline[static_cast<std::size_t>(anyIndex(random))];
    const Vec3 pos = near + Vec3{offset(random), 0, offset(random)};
    if (SquareDistanceXZ(track.Point(start), pos) < 164.0f) continue;  // on the road: no scan
    int index = start;
    const bool onRoad = track.FindIndexOnRoad(index, pos, limit);
    const int expected = ScanOneByOne(track, start, pos, limit);
    ASSERT_EQ(index, expected) << "from " << start << " limit " << limit << " at " << pos.x << " " << pos.z;
    ASSERT_EQ(onRoad, SquareDistanceXZ(track.Point(expected), pos) < 164.0f);
    ++checked;
  }
  EXPECT_GT(checked, 10000);
}

TEST_F(TrackInfoTest, PointLookupsWrap) {
  TrackInfo track(ring(300, 60));
  const int n = static_cast<int>(track.midline.size());
  EXPECT_EQ(track.GetRoadPosition(-1), track.midline.back());
  EXPECT_EQ(track.GetRecycledIndex(n - 1, 1), 0);
  EXPECT_EQ(track.GetRecycledIndex(5, 600), (5 + 600) % n);
  EXPECT_EQ(track.GetMidlinePoint(n + 2, 0.9f), track.midline[2]);
  EXPECT_EQ(track.GetMidlinePoint(1, 6.7f), track.midline[7]);
  EXPECT_THROW(track.GetMidlinePoint(-3, 0), std::out_of_range);
  EXPECT_THROW(track.GetMidlinePoint(2, -3.5f), std::out_of_range);
  int index = 0;
  EXPECT_EQ(track.FindNearGoalPos(10, index), track.midline[static_cast<std::size_t>(n - 1 - 10)]);
  EXPECT_EQ(index, n - 1 - 10);
}

TEST_F(TrackInfoTest, RoadForwardHasHalfLengthAndIsZeroOnCoincidentPoints) {
  TrackInfo track(straight(300));
  const Vec3 f = track.GetRoadForward(5, {}, 12.9f);
  EXPECT_FLOAT_EQ(f.length(), 0.5f);
  EXPECT_FLOAT_EQ(f.x, 0.5f);
  track.midline[17] = track.midline[16];
  EXPECT_EQ(track.GetRoadForward(5, {}, 12), Vec3{});
  EXPECT_EQ(track.GetRoadDirection(0), (Vec3{1, 0, 0}));
}

TEST_F(TrackInfoTest, StraightForNitro) {
  TrackInfo track(straight(1000));
  EXPECT_TRUE(track.IsStraightForNitro({1, 0, 0}, 100));
  EXPECT_FALSE(track.IsStraightForNitro({0, 0, 1}, 100));        // car points across the road
  EXPECT_TRUE(track.IsStraightForNitro({0, 0, 1}, 1000 - 200));  // near the finish: always
  TrackInfo bend(ring(500, 80));
  const Vec3 along = Unit3(bend.midline[150] - bend.midline[100]);
  EXPECT_FALSE(bend.IsStraightForNitro(along, 100));
}

}  // namespace
}  // namespace Kelvaro::Roadvex
