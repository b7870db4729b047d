/*
 * Starts the game on prepared data folders and checks how it comes up: the states and scenes in
 * the trace, the progress file it leaves behind, and the exit code and messages. An empty folder,
 * a save with a chosen level and a damaged save each lead through the same start. The command-line
 * cases look only at exit codes and printed text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "run_game.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::testing;

namespace {
// Compared as text and not as parsed JSON, so the order of the keys and the lack of spaces count
// too.
const char* kNewProgress = R"({"level":1,"lives":0,"coins":0,"upgrades":{"speedLevel":0,"damageLevel":0}})";

std::vector<std::string> headless(const TempDir& data, double seconds) {
  return {"--headless", "--seconds", std::to_string(seconds), "--trace", "--data-dir", data.path().string()};
}
}  // namespace

TEST(StartupTest, FirstRunReachesMainMenuAndWritesNewProgress) {
  TempDir data;
  GameRun run = runGame(headless(data, 3));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.states(), (std::vector<std::string>{"WaitingToStart", "MainMenu"}));
  EXPECT_TRUE(run.events("error").empty()) << run.out;
  auto scenes = run.events("scene_loaded");
  // The count is asserted first because both entries are indexed below.
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["index"], 0);
  EXPECT_EQ(scenes[1]["index"], 2);
  EXPECT_EQ(data.read("PlayerProgress.json"), kNewProgress);
  double lastT = run.trace.back()["t"];
  EXPECT_LE(lastT, 3.0);
}

TEST(StartupTest, LevelNumberChoosesTheWorldScene) {
  struct Case { int level; int scene; };
  // The numbers fit five levels to a world and three worlds in turn, starting at scene 2: level 11
  // gives (11 - 1) / 5 = 2 and scene 4, while level 16 gives 3, which wraps to 0 and scene 2
  // again.
  for (Case c : {Case{6, 3}, Case{11, 4}, Case{16, 2}}) {
    TempDir data;
    data.write("PlayerProgress.json", R"({"level":)" + std::to_string(c.level) + "}");
    GameRun run = runGame(headless(data, 0.5));
    auto scenes = run.events("scene_loaded");
    ASSERT_EQ(scenes.size(), 2u) << run.out << run.err;
    EXPECT_EQ(scenes[1]["index"], c.scene) << "level " << c.level;
  }
}

TEST(StartupTest, GarbageProgressIsMovedAsideAndPlayStartsFresh) {
  TempDir data;
  data.write("PlayerProgress.json", "{\"level\":7,\"coins\":12");  // truncated
  GameRun run = runGame(headless(data, 2));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.states(), (std::vector<std::string>{"WaitingToStart", "MainMenu"}));
  int corrupt = 0;
  // The name ends in a part the test does not know, so the file is found by its beginning.
  for (auto& e : std::filesystem::directory_iterator(data.path()))
    if (e.path().filename().string().rfind("PlayerProgress.json.corrupt-", 0) == 0) {
      ++corrupt;
      std::ifstream in(e.path());
      std::string kept((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(kept, "{\"level\":7,\"coins\":12") << "the bad file is kept as it was";
    }
  EXPECT_EQ(corrupt, 1);
  // The new save starts at level 1; nothing of the readable level 7 is carried over.
  EXPECT_EQ(data.read("PlayerProgress.json"), kNewProgress);
  std::size_t mentions = 0, pos = 0;
  while ((pos = run.err.find("PlayerProgress.json", pos)) != std::string::npos) ++mentions, ++pos;
  EXPECT_GE(mentions, 1u) << run.err;
  EXPECT_NE(run.err.find("corrupt"), std::string::npos) << run.err;
}

TEST(StartupTest, CommandLineErrorsAndHelp) {
  GameRun help = runGame({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--headless", "--seconds", "--script", "--trace", "--data-dir", "--screenshot"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  GameRun version = runGame({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("roadvex ", 0), 0u) << version.out;
  GameRun bad = runGame({"--speed", "9"});
  // Wrong usage ends with 2, both for an unknown option and for options that do not go together,
  // such as a screenshot without a window.
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--speed"), std::string::npos);
  TempDir data;
  GameRun shot = runGame({"--headless", "--screenshot", (data / "x.png").string()});
  EXPECT_EQ(shot.exitCode, 2);
  EXPECT_NE(shot.err.find("needs a window"), std::string::npos);
}
