/*
 * Checks that road JSON is read strictly, written without loss and reported clearly when it is
 * wrong. Text goes through parseRoadJsonText into RoadData and back out through writeRoadJsonText,
 * while parseRoadJson takes an already parsed document. The file functions add the path to the
 * error. Bad input is expected to surface as a Failure whose message names the offending field or
 * file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/failure.hpp"
#include "support/temp_dir.hpp"
#include "track/road/road_json.hpp"

namespace Kelvaro::Roadvex {
namespace {

using nlohmann::json;
using roadvex::platform::Failure;

// Every field may be absent. Even without markers the road has a midline: 20 points one unit
// apart, from x = −19 to the origin.
TEST(RoadJson, EmptyObjectIsANewRoad) {
  const RoadData road = parseRoadJsonText("{}");
  EXPECT_EQ(road.position, Vec3{});
  EXPECT_FLOAT_EQ(road.width, 12.0f);
  EXPECT_FALSE(road.closed);
  EXPECT_TRUE(road.markers.empty());
  const auto line = roadMidline(road, 1.0f);
  // Stops the test here on a wrong size, since front() and back() are undefined on an empty
  // vector.
  ASSERT_EQ(line.size(), 20u);
  EXPECT_NEAR(line.front().x, -19.0f, 1e-5f);
  EXPECT_EQ(line.back(), Vec3{});
}

TEST(RoadJson, WriterAndReaderRoundTrip) {
  RoadData road;
  road.position = {1.5f, 0, -2.25f};
  road.width = 13.5f;
  road.closed = true;
  RoadMarkerData a;
  a.position = {0.1f, 0, 0.3f};
  a.yaw = 37.3f;
  a.start = true;
  // Marker b sets the fields that a leaves at their defaults, so a field lost in writing or
  // reading shows up as a difference.
  RoadMarkerData b;
  b.position = {100, 2, 40};
  b.mode = Mode::Absolute;
  b.height = 4.5f;
  b.heightOffset = 0.25f;
  b.elevationResolution = 3;
  b.leftTilt = 0.1f;
  b.rightTilt = -0.2f;
  b.end = true;
  road.markers = {a, b};

  const std::string text = writeRoadJsonText(road);
  // 37.3 has no exact float form; widened to double it would print as about 37.29999924.
  EXPECT_NE(text.find("\"yaw\": 37.3"), std::string::npos) << text;  // floats written in their short form
  const RoadData back = parseRoadJsonText(text);
  // Exact equality is intended throughout: the short decimal form must read back to the identical
  // float.
  EXPECT_EQ(back.position, road.position);
  EXPECT_EQ(back.width, road.width);
  EXPECT_EQ(back.closed, road.closed);
  ASSERT_EQ(back.markers.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const RoadMarkerData &x = back.markers[i], &y = road.markers[i];
    EXPECT_EQ(x.position, y.position) << i;
    EXPECT_EQ(x.yaw, y.yaw) << i;
    EXPECT_EQ(x.start, y.start) << i;
    EXPECT_EQ(x.end, y.end) << i;
    EXPECT_EQ(x.mode, y.mode) << i;
    EXPECT_EQ(x.height, y.height) << i;
    EXPECT_EQ(x.heightOffset, y.heightOffset) << i;
    EXPECT_EQ(x.elevationResolution, y.elevationResolution) << i;
    EXPECT_EQ(x.leftTilt, y.leftTilt) << i;
    EXPECT_EQ(x.rightTilt, y.rightTilt) << i;
  }
  // The mode can also be given as a number, where 1 means Absolute.
  EXPECT_EQ(parseRoadJson(json::parse(R"({"markers":[{"position":[0,0,0],"mode":1}]})")).markers[0].mode, Mode::Absolute);
}

TEST(RoadJson, MalformedDataNamesTheField) {
  struct Case {
    const char* text;
    // The expected text includes its quotes, so "position" does not match a message about
    // "markers[0].position".
    const char* field;
  };
  // A wrong array length is reported on the array, a wrong element with its index. A missing
  // position is named like a bad one, and null does not count as absent. 1e30 would fit in a float
  // but is still refused, so coordinates have a tighter limit.
  const Case cases[] = {
      {"[]", "(road)"},
      {R"({"position": [1, 2]})", "\"position\""},
      {R"({"position": "origin"})", "\"position\""},
      {R"({"position": [1, "2", 3]})", "\"position[1]\""},
      {R"({"width": "wide"})", "\"width\""},
      {R"({"width": 0})", "\"width\""},
      {R"({"closed": 1})", "\"closed\""},
      {R"({"markers": {}})", "\"markers\""},
      {R"({"markers": [5]})", "\"markers[0]\""},
      {R"({"markers": [{"yaw": 3}]})", "\"markers[0].position\""},
      {R"({"markers": [{"position": [0,0,0]}, {"position": [0,0,0], "yaw": "north"}]})", "\"markers[1].yaw\""},
      {R"({"markers": [{"position": [0,0,0], "mode": "Floating"}]})", "\"markers[0].mode\""},
      {R"({"markers": [{"position": [0,0,0], "elevationResolution": 1.5}]})", "\"markers[0].elevationResolution\""},
      {R"({"markers": [{"position": [0,0,0], "elevationResolution": -1}]})", "\"markers[0].elevationResolution\""},
      {R"({"markers": [{"position": [0,0,0], "leftTilt": null}]})", "\"markers[0].leftTilt\""},
      {R"({"markers": [{"position": [0,0,0], "start": "yes"}]})", "\"markers[0].start\""},
      {R"({"markers": [{"position": [1e30,0,0]}]})", "\"markers[0].position[0]\""},
  };
  for (const Case& c : cases) {
    try {
      // Has to throw. The failure recorded after it does not end the loop, so the remaining cases
      // still run.
      parseRoadJsonText(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << c.text << " -> " << e.what();
    }
  }
}

TEST(RoadJson, DeepNestingIsRefusedWithAShortMessage) {
  // 100,000 levels inside a marker's position: refused at level 64, and the message does not quote
  // the input.
  const std::string deep = "{\"markers\": [{\"position\": " + std::string(100000, '[') + std::string(100000, ']') + "}]}";
  try {
    parseRoadJsonText(deep);
    ADD_FAILURE() << "accepted";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("nests deeper than 64"), std::string::npos) << e.what();
    // The input is over 200,000 characters long, so this bound catches a message that includes it.
    EXPECT_LT(std::string(e.what()).size(), 200u);
  }
  // The world roads' own nesting (object, marker list, marker, position) is far below it.
  EXPECT_NO_THROW(parseRoadJsonText(R"({"markers": [{"position": [0, 0, 0]}, {"position": [5, 0, 0]}]})"));
}

// JSON text has no notation for NaN or infinity, so the values are planted in a parsed document
// and given to parseRoadJson directly.
TEST(RoadJson, NonFiniteNumbersAreRejected) {
  json j = json::parse(R"({"markers": [{"position": [0, 0, 0]}]})");
  // NaN compares false with every bound, so a check written as "too large or too small" would let
  // it through.
  j["markers"][0]["position"][2] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(parseRoadJson(j), Failure);
  j = json::parse("{}");
  // Infinity is greater than 0, so a test for a positive width alone would accept it.
  j["width"] = std::numeric_limits<double>::infinity();
  EXPECT_THROW(parseRoadJson(j), Failure);
}

TEST(RoadJson, FileErrorsNameThePathAndKeepTheFile) {
  roadvex::testing::TempDir dir;
  EXPECT_THROW(loadRoadFile(dir / "missing.json"), Failure);
  // The text is cut off inside the position array, as after an interrupted write.
  dir.write("broken.json", R"({"markers": [{"position": [0, 0)");
  try {
    loadRoadFile(dir / "broken.json");
    ADD_FAILURE() << "accepted a truncated file";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("broken.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
  }
  // A failed load must leave the bytes on disk as they were.
  EXPECT_EQ(dir.read("broken.json"), R"({"markers": [{"position": [0, 0)");

  RoadData road;
  road.markers.resize(3);
  road.markers[1].position = {50, 0, 0};
  road.markers[2].position = {50, 0, 50};
  saveRoadFile(dir / "saved.json", road);
  // Only the marker count is compared, as the text round trip above covers the fields.
  EXPECT_EQ(loadRoadFile(dir / "saved.json").markers.size(), 3u);
}

}  // namespace
}  // namespace Kelvaro::Roadvex
