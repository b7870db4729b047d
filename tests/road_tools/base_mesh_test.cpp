/*
 * Checks the flat strip of quads built along a road, the flatness map of its segments, and the
 * command-line tool that offers the same functions. Shapes are chosen so that the right answer
 * follows from plain geometry: straight lines, quarter circles and a full circle. The tool tests
 * write road files to a temporary folder, run a command and read its JSON output, exit status and
 * error text. Roads needing too many samples must fail in both the library and the tool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "road_tools/base_mesh/base_mesh.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_runner.hpp"
#include "track/road/road_json.hpp"
#include "track/road/vialith.hpp"

namespace Kelvaro::Roadvex {
namespace {

// Output of one mesh call. Sample i owns vertices 2i (right edge) and 2i + 1 (left edge) and
// positions[i], its distance along the road. Four indices describe each quad between neighbouring
// samples, so n samples give 2n vertices and 4(n - 1) indices.
struct Strip {
  std::vector<Vec3> vertices;
  std::vector<std::int32_t> quads;
  std::vector<float> positions;
};

// The origin is subtracted from the vertices; the default of zero leaves them in the markers' own
// coordinates.
Strip mesh(const std::vector<MarkerPose>& markers, bool closed, float width, Vec3 origin = {}) {
  Strip s;
  CreateBaseMeshQuad(markers, closed, origin, s.vertices, s.quads, s.positions, width);
  return s;
}

TEST(BaseMesh, StraightRoadOfTwentyUnits) {
  const Strip s = mesh({MarkerPose::FromYaw({0, 0, 0}, 0), MarkerPose::FromYaw({20, 0, 0}, 0)}, false, 12);
  // Each 10-unit half gives 11 samples with both ends included, so 22 pairs, 44 vertices and 21
  // quads.
  ASSERT_EQ(s.vertices.size(), 44u);
  ASSERT_EQ(s.quads.size(), 21u * 4u);
  ASSERT_EQ(s.positions.size(), 22u);
  for (std::size_t i = 0; i < 22; ++i) {
    const Vec3 right = s.vertices[2 * i], left = s.vertices[2 * i + 1];
    EXPECT_NEAR(right.z, -6.0f, 1e-4f) << i;  // right of +x is −z
    EXPECT_NEAR(left.z, 6.0f, 1e-4f) << i;
    EXPECT_NEAR(right.x, left.x, 1e-4f) << i;
    EXPECT_NEAR(right.x, s.positions[i], 1e-4f) << i;
  }
  // The joint of the two straight halves (10 units) is sampled twice.
  EXPECT_NEAR(s.positions[10], 10.0f, 1e-4f);
  EXPECT_NEAR(s.positions[11], 10.0f, 1e-4f);
  // Quad i goes round its corners as 2i, 2i + 1, 2i + 3, 2i + 2. The last two are swapped against
  // plain counting; in counting order the outline would cross itself.
  EXPECT_EQ((std::vector<int>(s.quads.begin(), s.quads.begin() + 8)), (std::vector<int>{0, 1, 3, 2, 2, 3, 5, 4}));
}

TEST(BaseMesh, RightVerticesHugTheInsideOfARightBendAndTheOutsideOfALeftOne) {
  struct Case {
    const char* name;
    float endYaw;
    float endZ;
    bool rightInside;
  };
  // Both roads leave along +x on a quarter circle of radius 30. Yaw 90 ends heading towards -z, a
  // right bend, and yaw 270 towards +z, a left one. With width 10 the edges lie 5 either side, at
  // radii 25 and 35.
  for (const Case& c : {Case{"right", 90, -30, true}, Case{"left", 270, 30, false}}) {
    const Strip s = mesh({MarkerPose::FromYaw({0, 0, 0}, 0), MarkerPose::FromYaw({30, 0, c.endZ}, c.endYaw)}, false, 10);
    ASSERT_GT(s.vertices.size(), 10u) << c.name;
    const Vec3 centre{0, 0, c.endZ};  // the quarter circle's centre
    for (std::size_t i = 0; i + 1 < s.vertices.size(); i += 2) {
      const float rRight = Vec3::distance(s.vertices[i], centre);
      const float rLeft = Vec3::distance(s.vertices[i + 1], centre);
      EXPECT_NEAR(rRight, c.rightInside ? 25.0f : 35.0f, 1e-2f) << c.name << " " << i;
      EXPECT_NEAR(rLeft, c.rightInside ? 35.0f : 25.0f, 1e-2f) << c.name << " " << i;
    }
  }
}

TEST(BaseMesh, ClosedStripEndsWithCopiesOfItsFirstPair) {
  // The four markers lie on a circle of radius 60 round (0, 0, -60), each heading along it, so the
  // road is a full circle about 377 units long.
  const std::vector<MarkerPose> square = {MarkerPose::FromYaw({0, 0, 0}, 0), MarkerPose::FromYaw({60, 0, -60}, 90),
                                          MarkerPose::FromYaw({0, 0, -120}, 180), MarkerPose::FromYaw({-60, 0, -60}, 270)};
  const Strip s = mesh(square, true, 12, {5, 0, 5});
  ASSERT_GE(s.vertices.size(), 4u);
  const std::size_t n = s.vertices.size();
  // The seam needs its own pair because the last sample carries the position of a full lap, which
  // the first pair cannot hold as well.
  EXPECT_EQ(s.vertices[n - 2], s.vertices[0]);
  EXPECT_EQ(s.vertices[n - 1], s.vertices[1]);
  EXPECT_NEAR(s.vertices[0].x, -5.0f, 1e-4f);  // relative to the markers' origin
  EXPECT_NEAR(s.positions.back(), 4 * 0.5f * 3.14159265f * 60.0f, 0.05f);
  // Thanks to the copied pair no quad has to lead back to index 0: n / 2 pairs are joined by one
  // quad fewer.
  EXPECT_EQ(s.quads.size(), (n / 2 - 1) * 4);
}

TEST(BaseMesh, RoadInSceneSetsItsLengthAndMeshFacesUp) {
  roadvex::platform::Engine engine;
  RoadData data;
  data.position = {10, 0, 10};
  Vialith* road = buildRoad(engine, data);
  Strip s;
  // Cleared so that the 20 checked below can only have been set by the mesh call.
  road->m_length = 0;
  CreateBaseMeshQuad(*road, s.vertices, s.quads, s.positions, 12);
  EXPECT_FLOAT_EQ(road->length(), 20.0f);
  EXPECT_NEAR(s.vertices[0].x, -20.0f, 1e-4f);  // x and z relative to the "Markers" object
  const roadvex::platform::MeshData m = BaseMeshData(s.vertices, s.quads, s.positions);
  // The default road is also 20 units long: 21 quads, each split into two triangles. The normals
  // checked next depend on the winding and would point down if it were reversed.
  EXPECT_EQ(m.triangleCount(), 42u);
  for (const Vec3& nrm : m.normals) EXPECT_NEAR(nrm.y, 1.0f, 1e-5f);
}

TEST(FlatnessMap, TransitionRunsBetweenTheFlatnessOfItsNeighbours) {
  Segments segs;
  segs.Create();
  segs.AddSegment();
  segs.AddSegment();
  segs.segments[0].flatness = 1;
  segs.segments[0].shoulderFlatness = 0.8f;
  segs.segments[1].surfaceMode = SurfaceMode::TRANSITION;
  segs.segments[2].flatness = 0.2f;
  segs.segments[2].shoulderFlatness = 0.1f;
  segs.m_length = 120;
  segs.m_width = 12;
  segs.UpdateControls();  // 10 tiles
  // Each call sets the type from its tile to the end, so the second overwrites the tail of the
  // first. Tiles are 12 units long, so the transition on tiles 4 and 5 runs from 48 to 72.
  segs.SetSegmentType(4, 1);
  segs.SetSegmentType(6, 2);
  ASSERT_EQ(segs.GetString(), "AAAABBCCCC");
  const auto map = GetFlatnessMap(segs, 120, 12, false);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[1].mode, SurfaceMode::TRANSITION);
  EXPECT_FLOAT_EQ(map[1].start, 48.0f);
  EXPECT_FLOAT_EQ(map[1].end, 72.0f);
  EXPECT_FLOAT_EQ(map[1].startFlatness, 1.0f);
  EXPECT_FLOAT_EQ(map[1].endFlatness, 0.2f);
  EXPECT_FLOAT_EQ(map[1].startShoulderFlatness, 0.8f);
  EXPECT_FLOAT_EQ(map[1].endShoulderFlatness, 0.1f);
  EXPECT_FLOAT_EQ(map[2].end, 120.0f);

  // Closed, starting with the transition: it takes its start from the last stretch.
  segs.m_closed = true;
  // The old layout is dropped first. The transition now covers tiles 0 to 2 and type 2 the rest,
  // so round the loop it has type 2 on both sides and its flatness starts and ends at 0.2.
  segs.controls.clear();
  segs.SetSegmentType(0, 1);
  segs.SetSegmentType(3, 2);
  const auto loop = GetFlatnessMap(segs, 120, 12, true);
  ASSERT_GE(loop.size(), 2u);
  EXPECT_EQ(loop.front().mode, SurfaceMode::TRANSITION);
  EXPECT_FLOAT_EQ(loop.front().startFlatness, loop.back().endFlatness);
  EXPECT_FLOAT_EQ(loop.front().endFlatness, 0.2f);
}

TEST(BaseMesh, ARoadTooLongForTheSampleLimitFailsBeforeAllocating) {
  // A legal road file: a loop round a square 2000 km across, 8e6 units long.
  RoadData road;
  road.closed = true;
  for (auto [x, z] : {std::pair{-1e6f, -1e6f}, {1e6f, -1e6f}, {1e6f, 1e6f}, {-1e6f, 1e6f}}) {
    RoadMarkerData m;
    m.position = {x, 0, z};
    road.markers.push_back(m);
  }
  Strip s;
  // Caught by hand rather than with EXPECT_THROW because the message must be read and the output
  // arrays examined afterwards.
  try {
    CreateBaseMeshQuad(roadMarkerPoses(road), true, {}, s.vertices, s.quads, s.positions, 12);
    ADD_FAILURE() << "built a base mesh of " << s.vertices.size() << " vertices";
  } catch (const roadvex::platform::Failure& e) {
    EXPECT_NE(std::string(e.what()).find("more than 4000000"), std::string::npos) << e.what();
  }
  // Capacity is tested instead of size, since reserving memory before the failure would leave the
  // size at 0.
  EXPECT_TRUE(s.vertices.capacity() == 0 && s.quads.capacity() == 0) << "nothing was allocated";
  // One unit of spacing on this road means about 8 million samples, twice the limit. A negative
  // spacing lets the function choose its own, so the same road still gets a midline.
  EXPECT_THROW(roadMidline(road, 1.0f), roadvex::platform::Failure);
  EXPECT_LE(roadMidline(road, -1.0f).size(), 600u) << "the automatic spacing still works";
}

// The command-line tool over the same code (skipped when the tool has not been built).
class RoadToolCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path tool = roadvex::testing::toolPath();
    if (tool.empty() || !std::filesystem::exists(tool)) GTEST_SKIP() << "roadvex-tools not built";
  }
  // Empty output becomes a null value instead of a parse error, so callers can run commands that
  // are meant to fail and look only at the status.
  nlohmann::json run(const std::string& args, int& status) {
    const roadvex::testing::ToolRun r = roadvex::testing::runTool(args, "/dev/null");
    status = r.status;
    return r.out.empty() ? nlohmann::json{} : nlohmann::json::parse(r.out);
  }
  roadvex::testing::TempDir dir_;
};

TEST_F(RoadToolCommand, MidlineBaseMeshAndTrack) {
  // An empty object is a valid road file: every value takes its default.
  dir_.write("new.json", "{}");
  dir_.write("straight.json", R"({"markers": [{"position": [0, 0, 0]}, {"position": [20, 0, 0]}]})");
  int status = 0;
  const auto line = run("midline " + (dir_ / "new.json").string(), status);
  EXPECT_EQ(status, 0);
  // The default road runs from x = -20 to 0. The midline leaves out the start and lists a point
  // per unit from -19 to 0, hence 20.
  ASSERT_EQ(line.size(), 20u);
  EXPECT_NEAR(line[0][0].get<double>(), -19.0, 1e-4);
  EXPECT_EQ(line[19], nlohmann::json::parse("[0.0, 0.0, 0.0]"));
  const auto strip = run("basemesh " + (dir_ / "straight.json").string() + " --width 12", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(strip["vertices"].size(), 44u);
  EXPECT_EQ(strip["quads"].size(), 84u);
  EXPECT_EQ(strip["positions"].size(), 22u);
  const auto track = run("track " + (dir_ / "new.json").string(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(track["points"], 20);  // 20 + the closing copy, whose fold-back the cleaning drops

  dir_.write("bad.json", R"({"width": "wide"})");
  run("midline " + (dir_ / "bad.json").string(), status);
  EXPECT_NE(status, 0);
  // Zero is refused as a spacing, even though the road itself is valid.
  run("midline " + (dir_ / "new.json").string() + " --resolution 0", status);
  EXPECT_NE(status, 0);
}

TEST_F(RoadToolCommand, AHugeRoadFailsClearlyInsteadOfEatingMemory) {
  dir_.write("huge.json", R"({"closed": true, "markers": [{"position": [-1e6, 0, -1e6]}, {"position": [1e6, 0, -1e6]},
                                 {"position": [1e6, 0, 1e6]}, {"position": [-1e6, 0, 1e6]}]})");
  const std::string huge = (dir_ / "huge.json").string();
  // The explicit spacing would need 800 million samples. The second command passes no spacing and
  // must hit the same limit.
  for (const std::string& args : {"midline " + huge + " --resolution 0.01", "basemesh " + huge}) {
    const roadvex::testing::ToolRun r = roadvex::testing::runTool(args, dir_ / "err.txt");
    EXPECT_NE(r.status, 0) << args;
    // Nothing may reach standard output on failure, so a program reading it never gets part of a
    // result; the reason goes to the error file.
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(dir_.read("err.txt").find("more than 4000000"), std::string::npos) << dir_.read("err.txt");
  }
}

}  // namespace
}  // namespace Kelvaro::Roadvex
