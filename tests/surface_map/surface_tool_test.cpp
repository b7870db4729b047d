// The surface-map commands of roadvex-tools, run as a person would run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.hpp"
#include "support/tool_runner.hpp"

namespace fs = std::filesystem;

using roadvex::testing::runTool;
using roadvex::testing::toolPath;
using roadvex::testing::ToolRun;

TEST(SurfaceTool, BuildsAMapAndLooksPointsUp) {
  // toolPath() is empty when ROADVEX_BUILD_DIR is unset, so a run without the built tool is
  // skipped, not failed.
  if (toolPath().empty() || !fs::exists(toolPath())) GTEST_SKIP() << "roadvex-tools is not built";
  roadvex::testing::TempDir dir;
  // Points may have two numbers or three, with the height in the middle, and surface names may be
  // in either case.
  dir.write("areas.json", R"({"areas": [
      {"surface": "GRAVEL", "points": [[0, 0], [10, 0], [10, 10], [0, 10]]},
      {"surface": "snow", "points": [[10, 0, 0], [20, 0, 0], [20, 0, 10]]},
      {"surface": "CUSTOM03", "points": [[-10, -10], [-5, -10], [-5, -5]]}]})");
  const std::string map = (dir / "ground.bin").string();
  ToolRun r = runTool("surface-build \"" + (dir / "areas.json").string() + "\" --out \"" + map + "\"", dir / "err.txt");
  ASSERT_EQ(r.status, 0) << dir.read("err.txt");
  auto summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["areas"], 3);
  // Two triangles for the square and one for each three-cornered area.
  EXPECT_EQ(summary["triangles"], 4);

  // (5, 5) lies on the square's diagonal. (15, 9) is within the map's bounds but above the SNOW
  // triangle, which reaches only z = 5 at x = 15; (500, 0) is outside the map altogether.
  const struct { const char* at; const char* want; } points[] = {
      {"5 5", "GRAVEL"}, {"2 8", "GRAVEL"}, {"19 1", "SNOW"}, {"-6 -9", "CUSTOM03"}, {"15 9", "DIRT"}, {"500 0", "DIRT"},
  };
  for (const auto& p : points) {
    r = runTool("surface \"" + map + "\" " + p.at, dir / "err.txt");
    ASSERT_EQ(r.status, 0) << dir.read("err.txt");
    EXPECT_EQ(nlohmann::json::parse(r.out)["surface"], p.want) << p.at;
  }
  r = runTool("surface \"" + map + "\" 15 9 --default GRASS", dir / "err.txt");
  EXPECT_EQ(nlohmann::json::parse(r.out)["surface"], "GRASS");

  dir.write("one.bin", std::string(1, '\x01'));
  r = runTool("surface \"" + (dir / "one.bin").string() + "\" 5 5", dir / "err.txt");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(nlohmann::json::parse(r.out)["surface"], "DIRT") << "a one-byte map holds no tree";

  std::string bytes = dir.read("ground.bin");
  dir.write("cut.bin", bytes.substr(0, bytes.size() - 5));
  r = runTool("surface \"" + (dir / "cut.bin").string() + "\" 5 5", dir / "err.txt");
  EXPECT_NE(r.status, 0);
  // A failed lookup must print no answer that a calling script could take for a surface.
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(dir.read("err.txt").find("truncated"), std::string::npos) << dir.read("err.txt");

  // The list of areas may also stand alone, without the enclosing object. The error must name the
  // unknown surface, and no map may be left behind.
  dir.write("bad.json", R"([{"surface": "LAVA", "points": [[0, 0], [1, 0], [0, 1]]}])");
  r = runTool("surface-build \"" + (dir / "bad.json").string() + "\" --out \"" + (dir / "bad.bin").string() + "\"",
              dir / "err.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(dir.read("err.txt").find("LAVA"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "bad.bin"));

  // An outline that crosses itself would leave a hole in the map: the build says so instead.
  dir.write("eight.json", R"([{"points": [[0, 0], [1, 0], [1, 1], [0, 1]]}, {"points": [[0, 0], [4, 4], [4, 0], [0, 4]]}])");
  r = runTool("surface-build \"" + (dir / "eight.json").string() + "\" --out \"" + (dir / "bad.bin").string() + "\"",
              dir / "err.txt");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(dir.read("err.txt").find("area 1: the outline is not a simple polygon"), std::string::npos)
      << dir.read("err.txt");
  EXPECT_FALSE(fs::exists(dir / "bad.bin"));
}
