// The spline commands of roadvex-tools, run as a person would run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.hpp"
#include "support/tool_runner.hpp"

namespace fs = std::filesystem;

using roadvex::testing::runTool;
using roadvex::testing::toolPath;
using roadvex::testing::ToolRun;

TEST(SplineTool, TriangulateAndSplineMeshObj) {
  if (toolPath().empty() || !fs::exists(toolPath())) GTEST_SKIP() << "roadvex-tools is not built";
  roadvex::testing::TempDir dir;
  // Listed clockwise, which is why the signed area below is -1 rather than 1.
  dir.write("square.json", "[[0, 1], [1, 1], [1, 0], [0, 0]]");
  // The JSON result arrives in r.out, while the tool's error text goes to err.txt and is shown if
  // the status is not 0.
  ToolRun r = runTool("triangulate \"" + (dir / "square.json").string() + "\"", dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["indices"].size(), 6u);
  EXPECT_EQ(j["area"], -1.0);
  EXPECT_EQ(j["complete"], true);

  const std::string obj = (dir / "island.obj").string();
  // Four points at 4 segments each make 16 curve points, and 14 vertices for each give 224.
  r = runTool("splinemesh \"" + (dir / "square.json").string() + "\" --kind wall --segments 4 --height 2 --out \"" + obj + "\"",
              dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  EXPECT_EQ(nlohmann::json::parse(r.out)["vertices"], 14 * 16);
  std::istringstream in(dir.read("island.obj"));
  std::string line;
  int v = 0, f = 0, bad = 0;
  while (std::getline(in, line)) {
    if (line.rfind("v ", 0) == 0) ++v;
    if (line.rfind("f ", 0) == 0) {
      ++f;
      std::istringstream fl(line.substr(2));
      std::string corner;
      while (fl >> corner) {
        // A corner reads like 5/5/5; the number before the first slash is the vertex, counted from
        // 1, so 224 is the highest allowed.
        int idx = std::stoi(corner.substr(0, corner.find('/')));
        if (idx < 1 || idx > 14 * 16) ++bad;
      }
    }
  }
  EXPECT_EQ(v, 14 * 16);
  // Six triangles a curve point, 96 in all; a cap would add 16 - 2 = 14.
  EXPECT_EQ(f, 16 * 6) << "a wall has strips only";
  EXPECT_EQ(bad, 0);

  r = runTool("splinemesh \"" + (dir / "square.json").string() + "\" --kind tube --out \"" + obj + "\"", dir / "err.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(dir.read("err.txt").find("tube"), std::string::npos);
  dir.write("junk.json", "[[0, 1], [\"a\", 1], [1, 0]]");
  r = runTool("triangulate \"" + (dir / "junk.json").string() + "\"", dir / "err.txt");
  EXPECT_NE(r.status, 0);
  // Points are counted from 0: the text coordinate sits in the second pair.
  EXPECT_NE(dir.read("err.txt").find("point 1"), std::string::npos) << dir.read("err.txt");
}

TEST(SplineTool, MapOutlinesTriangulateWholeOrFail) {
  if (toolPath().empty() || !fs::exists(toolPath())) GTEST_SKIP() << "roadvex-tools is not built";
  roadvex::testing::TempDir dir;
  // An L-shaped building of 20 x 20 m in projected map coordinates (Berlin: x 1.49e6, y 6.89e6),
  // written as map outlines are: counter-clockwise, the first corner repeated at the end.
  const double x0 = 1492182.25, y0 = 6894561.5;
  const double l[][2] = {{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 20}, {0, 20}, {0, 0}};
  nlohmann::json pts = nlohmann::json::array();
  for (const auto& p : l) pts.push_back({x0 + p[0], y0 + p[1]});
  dir.write("l.json", pts.dump());
  ToolRun r = runTool("triangulate \"" + (dir / "l.json").string() + "\"", dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  auto j = nlohmann::json::parse(r.out);
  // The list has seven points, but the repeated corner adds no triangle: 6 - 2 = 4.
  EXPECT_EQ(j["triangles"], 4) << "six corners";
  // One arm is 20 x 8 and the rest of the other 8 x 12: 160 + 96 = 256, positive because the
  // outline runs counter-clockwise.
  EXPECT_NEAR(j["area"].get<double>(), 256.0, 1e-6);
  // The triangles cover exactly the L: their areas add up to it, all with the same winding.
  double covered = 0;
  const auto& idx = j["indices"];
  ASSERT_EQ(idx.size(), 12u);
  for (std::size_t i = 0; i < idx.size(); i += 3) {
    // The indices refer to the points as listed in the input, so they fit l, whose unshifted
    // corners form the same shape with small numbers.
    const auto& a = l[idx[i].get<int>()];
    const auto& b = l[idx[i + 1].get<int>()];
    const auto& c = l[idx[i + 2].get<int>()];
    const double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    EXPECT_LT(cross, 0.0) << "clockwise, like the square's";
    covered -= 0.5 * cross;
  }
  EXPECT_NEAR(covered, 256.0, 1e-6);

  // A figure eight cannot be cut whole: the tool says so instead of printing part of it.
  dir.write("eight.json", "[[0, 0], [4, 4], [4, 0], [0, 4]]");
  r = runTool("triangulate \"" + (dir / "eight.json").string() + "\"", dir / "err.txt");
  EXPECT_NE(r.status, 0);
  // Nothing may be printed before the cut is known to be whole, since partial indices would look
  // like a result.
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_NE(dir.read("err.txt").find("not a simple polygon"), std::string::npos) << dir.read("err.txt");
}

TEST(SplineTool, DeeplyNestedInputsAreRefused) {
  if (toolPath().empty() || !fs::exists(toolPath())) GTEST_SKIP() << "roadvex-tools is not built";
  roadvex::testing::TempDir dir;
  // A recursive parser would need 200000 levels of stack for this text; the expected message shows
  // that a limit of 64 stops it first.
  dir.write("deep.json", std::string(200000, '[') + std::string(200000, ']'));
  for (const std::string cmd : {"triangulate", "surface-build"}) {
    // surface-build gets an output path so that the last check can show a refused input leaves no
    // file behind.
    const std::string out = cmd == "surface-build" ? " --out \"" + (dir / "map.bin").string() + "\"" : "";
    ToolRun r = runTool(cmd + " \"" + (dir / "deep.json").string() + "\"" + out, dir / "err.txt");
    EXPECT_NE(r.status, 0) << cmd;
    EXPECT_NE(dir.read("err.txt").find("nests deeper than 64"), std::string::npos) << cmd << ": " << dir.read("err.txt");
  }
  EXPECT_FALSE(fs::exists(dir / "map.bin"));
}
