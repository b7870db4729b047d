/*
 * Checks the world road files as data: each named one must load, sample into a long, flat, closed
 * midline and pass through TrackInfo without losing points. Gaps and bend radii are measured on
 * samples about one unit apart, with indices wrapped round the loop. A separate test loads through
 * the resource root instead of a file path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "support/temp_dir.hpp"
#include "track/road/road_json.hpp"
#include "track/track_info.hpp"

namespace Kelvaro::Roadvex {
namespace {

class WorldRoad : public ::testing::TestWithParam<const char*> {};

TEST_P(WorldRoad, IsALongFlatClosedLoopThatCleaningLeavesWhole) {
  const auto path = roadvex::testing::sourceDir() / "assets" / "roads" / (std::string(GetParam()) + ".json");
  const RoadData road = loadRoadFile(path);
  EXPECT_TRUE(road.closed);
  EXPECT_GE(road.width, 12.0f);
  const std::vector<Vec3> line = roadMidline(road, 1.0f);
  ASSERT_GE(line.size(), 2000u);

  TrackInfo track(line);
  // TrackInfo holds one entry more than the samples, and the finish line is the last of them: 2000
  // samples would give 2001 entries and index 2000.
  EXPECT_EQ(track.midline.size(), line.size() + 1) << "the cleaning removed points";
  EXPECT_EQ(track.finishLineIndex, static_cast<int>(line.size()));

  double length = 0;
  float maxGap = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(line[i].y, 0.0f) << i;
    const float gap = Vec3::distance(line[i], line[(i + 1) % line.size()]);
    maxGap = std::max(maxGap, gap);
    length += gap;
  }
  EXPECT_GE(length, 2000.0);
  EXPECT_LE(maxGap, 2.0f);

  // Tightest bend: circumradius over points 10 apart (radius of a straight stretch is infinite).
  float minRadius = INFINITY;
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n; ++i) {
    // n is added before 10 is taken off because the indices are unsigned: i = 0 with n = 2000
    // gives 1990 instead of wrapping below zero.
    const Vec3 a = line[(i + n - 10) % n], b = line[i], c = line[(i + 10) % n];
    const float cross = std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
    // Points almost in line would divide by nearly zero. Sides of 10, 10 and 20 at this limit
    // already mean a radius of 2000 / 0.002, a million.
    if (cross < 1e-3f) continue;
    // The circumradius is the product of the sides over four times the area; cross is twice the
    // area, hence the factor 2.
    minRadius = std::min(minRadius, Vec3::distance(a, b) * Vec3::distance(b, c) * Vec3::distance(c, a) / (2 * cross));
  }
  EXPECT_GE(minRadius, 59.0f);
}

TEST(WorldRoadAsset, LoadsByResourcePath) {
  roadvex::platform::Resources::setRoot(roadvex::testing::sourceDir() / "assets");
  EXPECT_GT(loadRoadAsset("roads/world3").markers.size(), 10u);
  EXPECT_THROW(loadRoadAsset("roads/no_such_road"), roadvex::platform::Failure);
}

INSTANTIATE_TEST_SUITE_P(Roads, WorldRoad, ::testing::Values("world2", "world3", "world4"));

}  // namespace
}  // namespace Kelvaro::Roadvex
