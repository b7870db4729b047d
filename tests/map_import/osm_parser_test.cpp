/*
 * Checks which nodes and roads OSMParser keeps from OSM XML and how OSM2Vialith turns those roads
 * into markers with a position and a yaw. The parser takes the XML text itself, either from a
 * fixture file or from a short body wrapped by osm(). Nodes hold projected metres in double
 * precision, with X to the east and Y to the north, and road points become single-precision
 * vectors with north on z. Roads are placed relative to the map's centre, since single precision
 * is too coarse for full projected coordinates.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"
#include "track/map_import/mercator_projection.hpp"
#include "track/map_import/osm2vialith.hpp"
#include "track/map_import/osm_parser.hpp"
#include "track/road/road_json.hpp"

using namespace Kelvaro::Roadvex;

namespace {
// Reads the bytes unchanged. A file that cannot be opened gives an empty text, which the parser
// rejects with an OsmError.
std::string readFixture(const std::string& name) {
  std::ifstream in(roadvex::testing::sourceDir() / "tests/map_import/data" / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string osm(const std::string& body) { return "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n" + body + "</osm>\n"; }

// Distance from p to the polyline, on the ground plane.
float distanceToPolyline(const Vec3& p, const std::vector<Vec3>& line) {
  // Starts at a huge value, which is also the result for a line of fewer than two points, as the
  // loop then never runs.
  float best = 1e30f;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    Vec3 a = line[i], b = line[i + 1];
    a.y = b.y = 0;
    Vec3 q{p.x, 0, p.z};
    Vec3 ab = b - a;
    // t is the position of the nearest point along the segment, held between 0 and 1 so that it
    // stays between the ends. With a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3, held to 1,
    // and the distance is 5. The lower bound on the divisor avoids a division by zero when both
    // ends coincide.
    float t = roadvex::platform::fmath::clamp01(Vec3::dot(q - a, ab) / std::max(ab.sqrLength(), 1e-9f));
    best = std::min(best, Vec3::distance(q, a + ab * t));
  }
  return best;
}
}  // namespace

TEST(OSMParser, ReadsTheTownFixture) {
  OSMParser map(readFixture("town.osm"));
  EXPECT_EQ(map.nodes.size(), 19u);
  ASSERT_EQ(map.roads.size(), 4u) << "the building is not a road";
  // Roads keep the order of the file, which the tests use when they pick a street by index.
  EXPECT_EQ(map.roads[0].ID, 1001u);
  EXPECT_EQ(map.roads[0].roadType, "secondary");
  EXPECT_EQ(map.roads[1].roadType, "residential");
  EXPECT_EQ(map.roads[1].NodeIDs, (std::vector<std::int64_t>{103, 201, 202, 203, 204}));
  EXPECT_EQ(map.roads[3].roadType, "footway");
  const OsmNode& n = map.node(101);
  // Degrees are read and projected in double precision.
  EXPECT_DOUBLE_EQ(n.X, MercatorProjection::lonToX(-0.129));
  EXPECT_DOUBLE_EQ(n.Y, MercatorProjection::latToY(51.501));
  // The conversion puts the northing on z and leaves the height at 0.
  EXPECT_EQ(static_cast<Vec3>(n), (Vec3{static_cast<float>(n.X), 0, static_cast<float>(n.Y)}));
  // The centre is the middle of the roads' box: west end at -0.129, roundabout east edge at -0.1203,
  // river path south at 51.5002, lane end north at 51.5035.
  EXPECT_NEAR(map.center.x, (MercatorProjection::lonToX(-0.129) + MercatorProjection::lonToX(-0.1203)) / 2, 0.5);
  // The centre is held in single precision, whose steps are half a metre at this northing, hence
  // the tolerance.
  EXPECT_NEAR(map.center.z, (MercatorProjection::latToY(51.5002) + MercatorProjection::latToY(51.5035)) / 2, 0.5);
  EXPECT_EQ(map.center.y, 0.0f);
}

TEST(OSMParser, NoHighwaysNoRoadsAndLaterNodesReplaceEarlierOnes) {
  OSMParser empty;
  EXPECT_TRUE(empty.nodes.empty());
  // Node 1 appears twice and the later one counts, leaving two nodes. Way 6 refers to a node that
  // does not exist, which does no harm because it is a building and not a road.
  OSMParser map(osm(R"(<node id="1" lat="10" lon="20"/><node id="2" lat="11" lon="20"/>
    <node id="1" lat="12" lon="21"/>
    <way id="5"><nd ref="1"/><nd ref="2"/><tag k="waterway" v="river"/></way>
    <way id="6"><nd ref="1"/><nd ref="77"/><tag k="building" v="yes"/></way>)"));
  EXPECT_TRUE(map.roads.empty());
  // Without roads there is no box to take the middle of, so the centre stays at the origin.
  EXPECT_EQ(map.center, Vec3{});
  ASSERT_EQ(map.nodes.size(), 2u);
  EXPECT_DOUBLE_EQ(map.node(1).X, MercatorProjection::lonToX(21));
}

TEST(OSMParser, MalformedFilesFailNamingTheElement) {
  // Each case lists pieces of text that the message must contain, in general the element, the
  // attribute and the reason. "1e999" is too large for a double and "nan" is no usable coordinate,
  // so both count as not a number.
  const struct { const char* text; const char* mustMention[3]; } cases[] = {
      {R"(<node id="2" lat="north" lon="1"/>)", {"node 2", "\"lat\"", "not a number"}},
      {R"(<node id="3" lat="1.5"/>)", {"node 3", "\"lon\"", "missing"}},
      {R"(<node id="4x" lat="1" lon="1"/>)", {"node 4x", "\"id\"", "not a number"}},
      {R"(<node id="11" lat="90.5" lon="1"/>)", {"node 11", "\"lat\"", "out of range"}},
      {R"(<node id="5" lat="1e999" lon="1"/>)", {"node 5", "\"lat\"", "not a number"}},
      {R"(<node id="6" lat="nan" lon="1"/>)", {"node 6", "\"lat\"", "not a number"}},
      {R"(<node id="10" lat="1" lon="180.5"/>)", {"node 10", "\"lon\"", "out of range"}},
      {R"(<node id="7" lat="1" lon="2"/><way id="8"><nd/><tag k="highway" v="x"/></way>)", {"nd", "\"ref\"", "missing"}},
      {R"(<node id="9" lat="1" lon="2"><broken></node>)", {"not a readable OSM XML", "byte", ""}},
  };
  for (const auto& c : cases) {
    try {
      OSMParser map(osm(c.text));
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const OsmError& e) {
      for (const char* m : c.mustMention) EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(OSMParser(""), OsmError);
  // Errors also tell the line of the element.
  try {
    OSMParser map(osm("<node id=\"1\" lat=\"1\" lon=\"1\"/>\n<node id=\"2\" lat=\"x\" lon=\"1\"/>"));
    ADD_FAILURE() << "accepted a non-numeric latitude";
  } catch (const OsmError& e) {
    EXPECT_NE(std::string(e.what()).find("line 4"), std::string::npos) << e.what();
  }
}

TEST(OSM2Vialith, HighStreetBecomesARoadAlongTheStreet) {
  OSMParser map(readFixture("town.osm"));
  const OsmWay& street = map.roads[0];
  RoadData road = OSM2Vialith::ToRoad(map, street, 1.0f, 8.0f);
  EXPECT_EQ(road.width, 8.0f);
  EXPECT_FALSE(road.closed);
  ASSERT_EQ(road.markers.size(), 5u);
  auto pts = map.roadPoints(street);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    Vec3 want = pts[i] - map.center;
    EXPECT_NEAR(road.markers[i].position.x, want.x, 0.5f);
    EXPECT_NEAR(road.markers[i].position.z, want.z, 0.5f);
    // The street runs east: headings near 0 (road direction +x).
    float h = road.markers[i].yaw;
    // Yaw wraps at 360, so the smaller of h and 360 - h is the angle to due east: a yaw of 358
    // counts as 2 degrees.
    EXPECT_LT(std::min(h, 360.0f - h), 5.0f) << i;
  }
  // The middle markers lean north first (the street climbs), the last one south.
  EXPECT_GT(road.markers[2].yaw, 300.0f) << "heading north of east reads just under 360";
  EXPECT_GT(road.markers[4].yaw, 0.0f);
  EXPECT_LT(road.markers[4].yaw, 10.0f);

  // The road builder's midline stays on the street.
  std::vector<Vec3> local;
  // Moves the street into the road's coordinates, relative to the centre, so that the two can be
  // compared.
  for (const Vec3& p : pts) local.push_back(p - map.center);
  auto midline = roadMidline(road, 1.0f);
  ASSERT_GT(midline.size(), 400u);
  float worst = 0;
  // Looks for the greatest distance, because a curve that swings wide between two markers would
  // hardly show in an average.
  for (const Vec3& p : midline) worst = std::max(worst, distanceToPolyline(p, local));
  EXPECT_LT(worst, 3.0f);

  // The road file keeps the markers.
  roadvex::testing::TempDir dir;
  // Writes the road and reads it back, so a value lost by either side shows up.
  saveRoadFile(dir / "high_street.json", road);
  RoadData back = loadRoadFile(dir / "high_street.json");
  ASSERT_EQ(back.markers.size(), road.markers.size());
  for (std::size_t i = 0; i < back.markers.size(); ++i) {
    EXPECT_NEAR(back.markers[i].position.x, road.markers[i].position.x, 1e-3f);
    EXPECT_NEAR(back.markers[i].yaw, road.markers[i].yaw, 1e-3f);
  }
  EXPECT_EQ(back.width, 8.0f);
}

TEST(OSM2Vialith, LaneScaleRoundaboutAndLongest) {
  OSMParser map(readFixture("town.osm"));
  const OsmWay* longest = OSM2Vialith::LongestRoad(map);
  ASSERT_NE(longest, nullptr);
  EXPECT_EQ(longest->ID, 1001u);

  RoadData lane = OSM2Vialith::ToRoad(map, map.roads[1], 0.5f, 6.0f);
  // The centre is subtracted first and the scale applied after; the other way round would shift
  // the road.
  Vec3 first = (map.node(103).position() - map.center) * 0.5f;
  EXPECT_NEAR(lane.markers[0].position.x, first.x, 0.25f);
  EXPECT_NEAR(lane.markers[0].position.z, first.z, 0.25f);
  // Mill Lane leaves northward (heading near 270: road direction -sin(270) = +z).
  EXPECT_NEAR(lane.markers[0].yaw, 270.0f, 25.0f);
  auto midline = roadMidline(lane, 1.0f);
  ASSERT_FALSE(midline.empty());
  // At half scale, 50 units are 100 projected metres, so the lane really runs north and does not
  // just start that way.
  EXPECT_GT(midline.back().z, first.z + 50.0f);

  RoadData ring = OSM2Vialith::ToRoad(map, map.roads[2], 1.0f, 6.0f);
  EXPECT_TRUE(ring.closed);
  // Five references with the first repeated at the end give four markers; a fifth would lie on top
  // of the first.
  EXPECT_EQ(ring.markers.size(), 4u) << "the repeated first node closes the ring";

  OSM2Vialith settings;
  // Despite its name, osmFile takes the XML text and not a path.
  settings.osmFile = readFixture("town.osm");
  settings.scale = 2.0f;
  auto all = settings.Convert();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[3].width, 2.0f);
  EXPECT_EQ(all[3].markers.size(), 2u);

  // Both references are to the same node, so the street has no length and no direction to give its
  // markers.
  OSMParser degenerate(osm(R"(<node id="1" lat="1" lon="1"/><way id="3"><nd ref="1"/><nd ref="1"/><tag k="highway" v="x"/></way>)"));
  EXPECT_THROW(OSM2Vialith::ToRoad(degenerate, degenerate.roads[0], 1, 1), OsmError);
}

TEST(OSMParser, AClippedExtractSkipsTheWaysThatLeaveIt) {
  OSMParser map(readFixture("clipped_city.osm"));
  ASSERT_EQ(map.roads.size(), 3u);
  // A way that refers to absent nodes is left out, and its id is kept so that the user can be
  // told.
  EXPECT_EQ(map.skippedRoads, (std::vector<std::int64_t>{5003}));
  EXPECT_EQ(map.skippedRoadsNote(), "skipped 1 road that refers to nodes outside the map (way 5003)");
  const OsmWay& drive = map.roads[2];
  EXPECT_EQ(drive.ID, -7);
  // New objects in an editor have negative ids until they are uploaded, so ids must be signed.
  EXPECT_EQ(drive.NodeIDs, (std::vector<std::int64_t>{-1, -2, -3, -4}));
  EXPECT_DOUBLE_EQ(map.node(-1).X, MercatorProjection::lonToX(13.4));
  // The centre only covers the roads that were kept: the lost street's nodes run further north.
  const OsmNode& north = map.node(3000203);
  // The node itself stays in the map although its way was skipped, so it can be looked up here.
  EXPECT_LT(map.center.z, north.Y);
  // Relative positions keep sub-metre detail at city coordinates (about 6.9e6 m north).
  const auto pts = map.roadPoints(map.roads[0], map.center);
  const OsmNode& first = map.node(map.roads[0].NodeIDs[0]);
  // The subtraction is done in double precision, as it must be in roadPoints: rounding the node to
  // single precision first could shift it by a quarter of a metre.
  EXPECT_NEAR(pts[0].x, first.X - static_cast<double>(map.center.x), 1e-3);
  EXPECT_NEAR(pts[0].z, first.Y - static_cast<double>(map.center.z), 1e-3);
}

TEST(OSM2Vialith, CloselySpacedNodesFarNorthKeepTheirHeading) {
  // A straight street running north-east at latitude 60 with a node every 2.2 m, as curves and
  // crossings are mapped; its northing is about 8.4e6 m.
  std::string body;
  // to_string writes six decimals, which is enough to keep the steps of 0.00002 and 0.00004
  // degrees exact.
  for (int k = 0; k < 12; ++k)
    body += "<node id=\"" + std::to_string(k + 1) + "\" lat=\"" + std::to_string(60.0 + k * 0.00002) + "\" lon=\"" +
            std::to_string(10.0 + k * 0.00004) + "\"/>";
  body += "<way id=\"50\">";
  for (int k = 0; k < 12; ++k) body += "<nd ref=\"" + std::to_string(k + 1) + "\"/>";
  body += "<tag k=\"highway\" v=\"residential\"/></way>";
  OSMParser map(osm(body));
  RoadData road = OSM2Vialith::ToRoad(map, map.roads[0], 1.0f, 6.0f);
  ASSERT_EQ(road.markers.size(), 12u);
  // Each step is about 4.45 projected metres east and as much north. Rounding the northing to half
  // metres before taking differences could turn a heading by about three degrees, far beyond the
  // 0.2 allowed.
  for (const RoadMarkerData& m : road.markers) EXPECT_NEAR(m.yaw, road.markers[0].yaw, 0.2f);
  EXPECT_NEAR(road.markers[0].yaw, 315.0f, 2.0f) << "north-east: road direction (cos, 0, -sin) = (0.7, 0, 0.7)";
  // Neighbours are 4.45 * sqrt(2), or about 6.3 projected metres, apart.
  for (std::size_t i = 1; i < road.markers.size(); ++i)
    EXPECT_NEAR(Vec3::distance(road.markers[i].position, road.markers[i - 1].position), 6.3f, 0.1f) << i;
}

TEST(OSMParser, ObjectsDeletedInAnEditorAreNotPartOfTheMap) {
  // As an editor saves a file before upload (single quotes, action='delete'), and as the map's
  // history lists a removed node: visible, without coordinates.
  OSMParser map(osm(R"(<node id='1' lat='52.5' lon='13.4'/><node id='2' lat='52.501' lon='13.4'/>
    <node id='3' lat='52.502' lon='13.4' action='delete'/><node id="4" visible="false" version="3"/>
    <way id='10' action='delete'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/></way>
    <way id='11'><nd ref='1'/><nd ref='2'/><tag k='highway' v='footway'/></way>
    <way id='12'><nd ref='2'/><nd ref='3'/><tag k='highway' v='service'/></way>)"));
  // Nodes 3 and 4 are dropped. Node 4 has no coordinates, which would be an error in a visible
  // node, so its visibility must be checked before they are read.
  EXPECT_EQ(map.nodes.size(), 2u);
  ASSERT_EQ(map.roads.size(), 1u);
  EXPECT_EQ(map.roads[0].ID, 11);
  // Way 10 was deleted itself and is not reported; way 12 still exists but lost a node, so it
  // counts as skipped.
  EXPECT_EQ(map.skippedRoads, (std::vector<std::int64_t>{12})) << "its end node was deleted";
}
