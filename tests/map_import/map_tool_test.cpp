// The map commands of roadvex-tools, run as a person would run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.hpp"
#include "support/tool_runner.hpp"
#include "track/map_import/mercator_projection.hpp"
#include "track/map_import/osm2vialith.hpp"
#include "track/map_import/osm_parser.hpp"
#include "track/road/road_json.hpp"

using namespace Kelvaro::Roadvex;
namespace fs = std::filesystem;

using roadvex::testing::runTool;
using roadvex::testing::toolPath;
using roadvex::testing::ToolRun;

// Runs the built program as a separate process. Its standard output arrives in ToolRun::out as
// JSON, and its error text goes to err.txt in the temporary folder, which the tests read back both
// for checks and for failure messages.
class MapTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a build without the tools
    // reports skipped tests and not failures.
    if (toolPath().empty() || !fs::exists(toolPath())) GTEST_SKIP() << "roadvex-tools is not built";
    fixture = (roadvex::testing::sourceDir() / "tests/map_import/data/town.osm").string();
  }
  roadvex::testing::TempDir dir;
  std::string fixture;
};

TEST_F(MapTool, Osm2RoadWritesTheStreetAsARoad) {
  const fs::path road = dir / "mill_lane.json";
  // The paths are in quotes so that a folder name with a space stays one argument.
  ToolRun r = runTool("osm2road \"" + fixture + "\" --way 1002 --scale 0.5 --width 7 --out \"" + road.string() + "\"",
                  dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["way"], 1002);
  EXPECT_EQ(summary["type"], "residential");
  EXPECT_EQ(summary["markers"], 5);

  // The file holds what the conversion gives for the same street and settings.
  RoadData written = loadRoadFile(road);
  std::ifstream in(fixture, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  OSMParser town(ss.str());
  // roads[1] is the second road in the file, the street asked for as way 1002. The scale 0.5 and
  // width 7 must match the command line above, or the comparison means nothing.
  RoadData want = OSM2Vialith::ToRoad(town, town.roads[1], 0.5f, 7.0f);
  EXPECT_EQ(written.width, 7.0f);
  ASSERT_EQ(written.markers.size(), want.markers.size());
  // Compares with a small tolerance and not for equality, because the written numbers have passed
  // through text.
  for (std::size_t i = 0; i < want.markers.size(); ++i) {
    EXPECT_NEAR(written.markers[i].position.x, want.markers[i].position.x, 1e-3f);
    EXPECT_NEAR(written.markers[i].position.z, want.markers[i].position.z, 1e-3f);
    EXPECT_NEAR(written.markers[i].yaw, want.markers[i].yaw, 1e-3f);
  }
}

TEST_F(MapTool, SummaryAndErrors) {
  ToolRun r = runTool("osm \"" + fixture + "\"", dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["nodes"], 19);
  ASSERT_EQ(j["roads"].size(), 4u);
  EXPECT_EQ(j["roads"][2]["type"], "primary");
  EXPECT_EQ(j["roads"][2]["nodes"], 5);
  EXPECT_EQ(j["center"].size(), 3u);

  // Way 2 refers to node 5, which the map does not have, and it is the map's single road. A larger
  // map can skip such a way and go on, but here nothing is left to convert, so the tool must fail
  // and name the way.
  dir.write("broken.osm", "<osm><node id=\"1\" lat=\"1\" lon=\"1\"/><way id=\"2\"><nd ref=\"1\"/><nd ref=\"5\"/>"
                          "<tag k=\"highway\" v=\"track\"/></way></osm>");
  r = runTool("osm2road \"" + (dir / "broken.osm").string() + "\" --out \"" + (dir / "x.json").string() + "\"",
              dir / "err.txt");
  EXPECT_NE(r.status, 0);
  // A failed run prints nothing on standard output, so a script reading JSON from it cannot take a
  // partial result for a good one.
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(dir.read("err.txt").find("way 2"), std::string::npos) << dir.read("err.txt");
  EXPECT_FALSE(fs::exists(dir / "x.json")) << "no road file from a broken map";

  r = runTool("osm2road \"" + fixture + "\" --way 424242 --out \"" + (dir / "x.json").string() + "\"", dir / "err.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(dir.read("err.txt").find("424242"), std::string::npos);

  // The arguments are longitude, then latitude. Longitude 180 is half the equator from the origin:
  // pi * 6378137 = 20037508.34 m.
  r = runTool("mercator 180 0", dir / "err.txt");
  ASSERT_EQ(r.status, 0);
  const double x = nlohmann::json::parse(r.out)["x"];
  EXPECT_NEAR(x, 20037508.34, 0.01);
  r = runTool("mercator --inverse 0 0", dir / "err.txt");
  ASSERT_EQ(r.status, 0);
  const double lat = nlohmann::json::parse(r.out)["lat"];
  EXPECT_NEAR(lat, 0.0, 1e-12);
}

TEST_F(MapTool, AClippedCityExtractKeepsTheStreetsInsideIt) {
  const std::string city = (roadvex::testing::sourceDir() / "tests/map_import/data/clipped_city.osm").string();
  ToolRun r = runTool("osm \"" + city + "\"", dir / "err.txt");
  // A skipped street is not an error: the status stays 0, the JSON stays readable, and the warning
  // goes to the error output.
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["roads"].size(), 3u) << "Ackerstraße leaves the extract; the building is no road";
  EXPECT_EQ(j["roads"][0]["id"], 5001);
  EXPECT_EQ(j["roads"][2]["id"], -7) << "a new way of an editor keeps its negative id";
  EXPECT_EQ(j["skipped"], 1);
  EXPECT_NE(dir.read("err.txt").find("skipped 1 road"), std::string::npos) << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("5003"), std::string::npos) << dir.read("err.txt");

  // Three ways to choose a street. "-7" matters because its minus sign must be read as part of the
  // id and not as the start of an option.
  for (const char* way : {"--longest", "--way -7", "--way 5002"}) {
    const fs::path road = dir / "street.json";
    r = runTool("osm2road \"" + city + "\" " + way + " --out \"" + road.string() + "\"", dir / "err.txt");
    ASSERT_EQ(r.status, 0) << way << ": " << dir.read("err.txt");
    EXPECT_NO_THROW(loadRoadFile(road)) << way;
    // Removed so that the next round cannot pass by reading the file of the round before.
    fs::remove(road);
  }
  // This way is in the file but was skipped, so the message gives that reason.
  r = runTool("osm2road \"" + city + "\" --way 5003 --out \"" + (dir / "x.json").string() + "\"", dir / "err.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(dir.read("err.txt").find("outside the map"), std::string::npos) << dir.read("err.txt");
}

TEST_F(MapTool, Osm2RoadWritesOnlyFilesTheRoadReaderTakes) {
  // A way across the 180th meridian (Taveuni, Fiji), and a map whose two streets lie in Lisbon and
  // Moscow, so that each is millions of metres from the map's centre.
  dir.write("dateline.osm", "<osm><node id=\"1\" lat=\"-16.80\" lon=\"179.9990\"/><node id=\"2\" lat=\"-16.80\" "
                            "lon=\"-179.9990\"/><way id=\"3\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" "
                            "v=\"primary\"/></way></osm>");
  // Each street spans just 0.001 degrees in each direction, so it is the distance from the map's
  // centre, and not the street's length, that is too large.
  dir.write("far.osm", "<osm><node id=\"1\" lat=\"38.7100\" lon=\"-9.1400\"/><node id=\"2\" lat=\"38.7110\" lon=\"-9.1390\"/>"
                       "<node id=\"3\" lat=\"55.7500\" lon=\"37.6200\"/><node id=\"4\" lat=\"55.7510\" lon=\"37.6210\"/>"
                       "<way id=\"5\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" v=\"residential\"/></way>"
                       "<way id=\"6\"><nd ref=\"3\"/><nd ref=\"4\"/><tag k=\"highway\" v=\"residential\"/></way></osm>");
  // The two ends of the first street are 0.002 degrees apart on the globe, but their projected x
  // values differ by about 40 million metres, so the street would run around the whole world.
  const struct { const char* file; const char* mention; } cases[] = {{"dateline.osm", "180th meridian"},
                                                                     {"far.osm", "does not fit in a road file"}};
  for (const auto& c : cases) {
    const fs::path out = dir / "road.json";
    ToolRun r = runTool("osm2road \"" + (dir / c.file).string() + "\" --out \"" + out.string() + "\"", dir / "err.txt");
    EXPECT_NE(r.status, 0) << c.file;
    EXPECT_NE(dir.read("err.txt").find(c.mention), std::string::npos) << dir.read("err.txt");
    // The check must come before the output is created, or a useless road file would be left
    // behind.
    EXPECT_FALSE(fs::exists(out)) << c.file;
  }
}

TEST_F(MapTool, MercatorRejectsPointsOffTheGlobe) {
  // Each value lies just past a limit: 180 degrees of longitude, 90 of latitude or, for the
  // inverse, the projected edge at 20037508.34, which 20037509 passes by less than a metre.
  for (const char* args : {"mercator 181 0", "mercator -180.5 10", "mercator 0 90.01", "mercator 10 -91",
                           "mercator --inverse 20037509 0"}) {
    ToolRun r = runTool(args, dir / "err.txt");
    EXPECT_NE(r.status, 0) << args;
    EXPECT_NE(dir.read("err.txt").find("must lie between"), std::string::npos) << args << ": " << dir.read("err.txt");
  }
  ToolRun r = runTool("mercator 13.404954 52.520008", dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  // A valid point as a counter-check. The y value is near 6.9 million, so agreement to 1e-6 needs
  // about 13 digits in the printed JSON; single precision has steps of 0.5 there.
  EXPECT_NEAR(nlohmann::json::parse(r.out)["y"].get<double>(), MercatorProjection::latToY(52.520008), 1e-6);
}

TEST_F(MapTool, TrueSizeMakesAUnitAMetreOnTheGround) {
  // A street due north at latitude 60, 0.01 degrees long: 1114.1 m along the WGS 84 meridian, twice
  // that in projected metres.
  dir.write("north.osm", "<osm><node id=\"1\" lat=\"59.995\" lon=\"10.0\"/><node id=\"2\" lat=\"60.005\" lon=\"10.0\"/>"
                         "<way id=\"3\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" v=\"primary\"/></way></osm>");
  const std::string in = (dir / "north.osm").string(), out = (dir / "north.json").string();
  ToolRun r = runTool("osm2road \"" + in + "\" --true-size --out \"" + out + "\"", dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  // Mercator stretches lengths by about 1 / cos(latitude), which is 2 at 60 degrees, so this
  // option has to halve the projected length.
  EXPECT_NEAR(nlohmann::json::parse(r.out)["length"].get<double>(), 1114.1, 1.0);
  const RoadData road = loadRoadFile(out);
  ASSERT_EQ(road.markers.size(), 2u);
  // Measures the written markers as well, so a tool that corrected the printed length alone would
  // fail.
  EXPECT_NEAR(Vec3::distance(road.markers[0].position, road.markers[1].position), 1114.1f, 1.0f);
  // The same street without the option, written over the first file.
  r = runTool("osm2road \"" + in + "\" --out \"" + out + "\"", dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  EXPECT_NEAR(nlohmann::json::parse(r.out)["length"].get<double>(), 2 * 1114.1, 10.0) << "projected metres";
}
