#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "run_game.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::testing;

// Three levels played by the bot through the real pointer and buttons, read back from the trace.
TEST(AutoplayTest, ThreeLevelsPayTheirRewardsAndTheEnemyTakesMeasuredHits) {
  TempDir data;
  GameRun run = runGame({"--headless", "--autoplay", "--levels", "3", "--trace", "--data-dir", data.path().string(),
                         "--seconds", "400"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.events("error").empty()) << run.out;

  int completed = 0, ended = 0;
  int balance = 0;
  bool awaitingReward = false;
  int expectedReward = 0, balanceAtEnd = 0;
  double lastHit = -10;
  double lastHealth = -1;
  for (const auto& e : run.trace) {
    std::string name = e["event"];
    if (name == "coins") {
      int value = e["value"];
      if (awaitingReward) {
        EXPECT_EQ(value - balanceAtEnd, expectedReward) << "reward of a completed level";
        awaitingReward = false;
      }
      balance = value;
    } else if (name == "level_start") {
      lastHealth = -1;
      lastHit = -10;
    } else if (name == "level_end") {
      ++ended;
      if (e["completed"] == true) {
        ++completed;
        awaitingReward = true;
        expectedReward = 400 + 10 * e["seconds_left"].get<int>();
        balanceAtEnd = balance;
      }
    } else if (name == "enemy_health") {
      double health = e["value"];
      double t = e["t"];
      // One hit takes 10 with no damage upgrade; the last one stops at 0.
      if (lastHealth >= 0) EXPECT_NEAR(health, std::max(0.0, lastHealth - 10.0), 1e-3);
      EXPECT_GE(t - lastHit, 1.0 - 1e-6) << "at most one hit per second";
      lastHealth = health;
      lastHit = t;
    }
  }
  EXPECT_FALSE(awaitingReward);
  EXPECT_EQ(ended, 3);
  EXPECT_GE(completed, 2) << run.out;
  auto progress = nlohmann::json::parse(data.read("PlayerProgress.json"));
  EXPECT_EQ(progress["level"], 1 + completed);
  EXPECT_EQ(progress["coins"], balance);
  EXPECT_FALSE(run.events("car_destroyed").empty()) << "traffic is wrecked";
  EXPECT_FALSE(run.events("car_respawned").empty()) << "traffic comes back";
  EXPECT_FALSE(run.events("enemy_health").empty()) << "the enemy is rammed";
}
