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
  dir.write("square.json", "[[0, 1], [1, 1], [1, 0], [0, 0]]");
  ToolRun r = runTool("triangulate \"" + (dir / "square.json").string() + "\"", dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["indices"].size(), 6u);
  EXPECT_EQ(j["area"], -1.0);
  EXPECT_EQ(j["complete"], true);

  const std::string obj = (dir / "island.obj").string();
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
        int idx = std::stoi(corner.substr(0, corner.find('/')));
        if (idx < 1 || idx > 14 * 16) ++bad;
      }
    }
  }
  EXPECT_EQ(v, 14 * 16);
  EXPECT_EQ(f, 16 * 6) << "a wall has strips only";
  EXPECT_EQ(bad, 0);

  r = runTool("splinemesh \"" + (dir / "square.json").string() + "\" --kind tube --out \"" + obj + "\"", dir / "err.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(dir.read("err.txt").find("tube"), std::string::npos);
  dir.write("junk.json", "[[0, 1], [\"a\", 1], [1, 0]]");
  r = runTool("triangulate \"" + (dir / "junk.json").string() + "\"", dir / "err.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(dir.read("err.txt").find("point 1"), std::string::npos) << dir.read("err.txt");
}
