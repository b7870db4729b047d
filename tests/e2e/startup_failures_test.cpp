#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_game.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::testing;
namespace fs = std::filesystem;

namespace {
// Without --seconds: a run that does not end by itself would hang the test.
GameRun headless(const std::vector<std::string>& extra) {
  std::vector<std::string> args{"--headless", "--trace"};
  args.insert(args.end(), extra.begin(), extra.end());
  return runGame(args);
}

bool hasFileStartingWith(const fs::path& dir, const std::string& prefix) {
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
  return false;
}
}  // namespace

// Each of these leaves no game to play: the run ends at once with the reason and a failure code.
TEST(StartupFailuresTest, FatalStartupErrorsEndAHeadlessRunWithTheirMessage) {
  TempDir dir;
  dir.write("a-file", "x");
  fs::copy(sourceDir() / "assets", dir / "broken", fs::copy_options::recursive);
  dir.write("broken/Worlds/World2.json", "{\"name\": ");
  fs::create_directories(dir / "data");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--data-dir", (dir / "data").string(), "--assets", (dir / "missing").string()}, "does not exist"},
      {{"--data-dir", (dir / "a-file").string()}, "cannot be used"},
      {{"--data-dir", (dir / "a-file" / "sub").string()}, "cannot be used"},
      {{"--data-dir", (dir / "data").string(), "--assets", (dir / "broken").string()}, "World2.json"},
  };
  for (const Case& c : cases) {
    GameRun run = headless(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.args[1] << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.events("state").empty() || run.states().back() != "MainMenu");
  }
}

// 60,000 nested arrays used to overflow the stack while the error text was built; a level below 1
// used to fail on every start. Both are unreadable records now: moved aside, play goes on.
TEST(StartupFailuresTest, CraftedOrImpossibleSavesAreMovedAsideAndPlayStarts) {
  for (const std::string& text : {"{\"level\":" + std::string(60000, '[') + std::string(60000, ']') + "}",
                                  std::string(R"({"level":-1,"coins":5})")}) {
    TempDir data;
    data.write("PlayerProgress.json", text);
    data.write("PlayerProgress.json.tmp-Ab12Cd", "{\"level\":9");  // left by a killed write
    GameRun run = runGame({"--headless", "--trace", "--seconds", "1", "--data-dir", data.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    EXPECT_EQ(run.states(), (std::vector<std::string>{"WaitingToStart", "MainMenu"}));
    EXPECT_TRUE(hasFileStartingWith(data.path(), "PlayerProgress.json.corrupt-"));
    EXPECT_FALSE(fs::exists(data / "PlayerProgress.json.tmp-Ab12Cd")) << "leftover temporary files are removed";
    EXPECT_LT(run.err.size(), 2000u) << "the message quotes no whole value";
  }
}

// Text that is not UTF-8 (here a script line) reaches the trace as replacement characters.
TEST(StartupFailuresTest, TraceCarriesTextThatIsNotUtf8) {
  TempDir data;
  data.write("script.txt", "wait 0.2\nclick Bad\xFF\xFEName\n");
  GameRun run = runGame({"--headless", "--trace", "--seconds", "1", "--data-dir", data.path().string(), "--script",
                         (data / "script.txt").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto errors = run.events("error");
  ASSERT_EQ(errors.size(), 1u) << run.out;
  EXPECT_NE(errors[0]["text"].get<std::string>().find("Bad\xEF\xBF\xBD\xEF\xBF\xBDName"), std::string::npos);
}

// With a window the reason stays on screen until the window is closed (here: until --seconds).
TEST(StartupFailuresTest, AWindowShowsTheFatalErrorUntilItIsClosed) {
  TempDir dir;
  GameRun run = runGameInWindow({"--window", "270x480", "--fixed-frame", "--seconds", "1", "--data-dir",
                                 (dir / "data").string(), "--assets", (dir / "missing").string()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("cannot start: Asset folder"), std::string::npos) << run.err;
}
