// --stats: one JSON line of frame, step and allocation figures on standard error at the end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_game.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::testing;

namespace {
nlohmann::json lastJsonLine(const std::string& text) {
  std::istringstream in(text);
  nlohmann::json last;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object()) last = j;
  }
  return last;
}
}  // namespace

TEST(StatsTest, AHeadlessLevelReportsItsFramesStepsAndSteadyAllocations) {
  TempDir data;
  GameRun run = runGame({"--headless", "--autoplay", "--seconds", "9", "--stats", "--data-dir", data.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json s = lastJsonLine(run.err);
  ASSERT_TRUE(s.is_object()) << run.err;
  // 9 s of 1/60 s frames, with one 0.02 s physics step for every 1.2 frames.
  EXPECT_EQ(s["frames"], 540);
  for (const char* key : {"wall_seconds", "fps", "mean_frame_ms", "p99_frame_ms", "mean_step_ms", "p99_step_ms"}) {
    ASSERT_TRUE(s[key].is_number()) << key;
    EXPECT_GT(s[key].get<double>(), 0.0) << key;
  }
  EXPECT_GE(s["p99_frame_ms"].get<double>(), s["mean_frame_ms"].get<double>() * 0.5);
  // The bot starts the level after a second, so the last three seconds count as steady play.
  ASSERT_TRUE(s["allocations_per_frame"].is_number());
  EXPECT_GE(s["allocations_per_frame"].get<double>(), 0.0);
}

// A whole level of the bot's play, counted from five seconds after its start: routines, tweens,
// particles, contacts, events and the physics library run from reused storage. What may remain is
// the sound pool taking a new source when more sounds than ever play at once (the pool starts
// empty and grows one source at a time): about ten blocks, once or twice a level. Before the
// storage was reused, steady play made 0.3 allocations a frame.
TEST(StatsTest, SteadyPlayOfALevelBarelyAllocates) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an AddressSanitizer build takes every routine frame from the heap";
#endif
  for (bool traced : {false, true}) {
    TempDir data;
    std::vector<std::string> args = {"--headless", "--autoplay", "--levels", "1", "--stats", "--data-dir", data.path().string()};
    if (traced) args.push_back("--trace");  // its lines are written in place too
    GameRun run = runGame(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json s = lastJsonLine(run.err);
    ASSERT_TRUE(s["allocations_per_frame"].is_number()) << run.err;
    EXPECT_LE(s["allocations_per_frame"].get<double>(), 0.02) << (traced ? "traced" : "untraced");
  }
}

// Past the settling seconds nothing is left to take from the heap: the sound pool grows into
// prepared spares, Bullet's big blocks come from chunks. Two levels, traced: a headless run is
// the same every time, so the count is exact.
TEST(StatsTest, SteadyPlayAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an AddressSanitizer build takes every routine frame from the heap";
#endif
  TempDir data;
  GameRun run = runGame({"--headless", "--autoplay", "--levels", "2", "--trace", "--stats", "--data-dir", data.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json s = lastJsonLine(run.err);
  ASSERT_TRUE(s["allocations_per_frame"].is_number()) << run.err;
  EXPECT_EQ(s["allocations_per_frame"].get<double>(), 0.0);
}

TEST(StatsTest, WithoutTheOptionNothingIsPrinted) {
  TempDir data;
  GameRun run = runGame({"--headless", "--seconds", "1", "--data-dir", data.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("allocations_per_frame"), std::string::npos);
}
