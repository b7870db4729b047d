#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>

#include "run_game.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::testing;
namespace fs = std::filesystem;

// A real street from a map, turned into a road with roadvex-tools, replaces the first world's road:
// the game builds that world around it and a level can be driven on it.
TEST(ImportedStreetTest, TheGameDrivesAStreetTurnedIntoARoad) {
  const char* build = std::getenv("ROADVEX_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  TempDir dir;
  fs::copy(sourceDir() / "assets", dir / "assets", fs::copy_options::recursive);
  GameRun convert = runProgram({(fs::path(build) / "tools" / "roadvex-tools").string(), "osm2road",
                                (sourceDir() / "tests" / "map_import" / "data" / "town.osm").string(), "--longest",
                                "--out", (dir / "assets" / "roads" / "world2.json").string()});
  ASSERT_EQ(convert.exitCode, 0) << convert.err;

  fs::create_directories(dir / "data");
  GameRun run = runGame({"--headless", "--autoplay", "--trace", "--assets", (dir / "assets").string(), "--data-dir",
                         (dir / "data").string(), "--seconds", "25"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.events("error").empty()) << run.out;
  auto states = run.states();
  ASSERT_NE(std::find(states.begin(), states.end(), "Playing"), states.end()) << run.out;
  for (const auto& end : run.events("level_end"))
    EXPECT_TRUE(end.value("completed", false)) << "the player's car keeps driving until it wins: " << run.out;
  EXPECT_FALSE(run.events("car_destroyed").empty()) << "it meets the traffic on the way";
}
