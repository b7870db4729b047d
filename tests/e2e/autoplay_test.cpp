/*
 * Starts the whole game as a headless process, lets a bot or a script play it, and judges the run
 * by its exit code, its trace of events and the progress file it leaves. Each run gets its own
 * data folder. The tests walk the trace in order and carry values from one event to the next, so
 * the order of the events is part of what they check.
 */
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
  // A level_end event does not carry the payment. It sets this flag, and the next coins event is
  // taken as the reward.
  bool awaitingReward = false;
  int expectedReward = 0, balanceAtEnd = 0;
  // Far enough back that the first hit of a level passes the check of one second between hits.
  double lastHit = -10;
  // A negative value means that no health has been seen in this level, so the first reading is
  // only stored.
  double lastHealth = -1;
  // Not reset at level_start, because bought steps last for the rest of the run.
  int damageSteps = 0;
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
        // The reward is 400 and 10 for each whole second left: with 12 seconds left it is 520.
        expectedReward = 400 + 10 * e["seconds_left"].get<int>();
        balanceAtEnd = balance;
      }
    } else if (name == "button") {
      if (e["name"] == "BuyDamageButton") ++damageSteps;
    } else if (name == "enemy_health") {
      double health = e["value"];
      double t = e["t"];
      // One hit takes 10, and 20 % more for every damage step bought; the last one stops at 0.
      const double hit = 10.0 * (1.0 + 0.2 * damageSteps);
      if (lastHealth >= 0) {
        EXPECT_NEAR(health, std::max(0.0, lastHealth - hit), 1e-3);
      }
      EXPECT_GE(t - lastHit, 1.0 - 1e-6) << "at most one hit per second";
      lastHealth = health;
      lastHit = t;
    }
  }
  // The reward of the last level must be paid as well before the game exits.
  EXPECT_FALSE(awaitingReward);
  EXPECT_EQ(ended, 3);
  EXPECT_GE(completed, 2) << run.out;
  auto progress = nlohmann::json::parse(data.read("PlayerProgress.json"));
  // The run starts in an empty folder at level 1, and only completed levels move it on: a run with
  // two wins out of three ends at level 3.
  EXPECT_EQ(progress["level"], 1 + completed);
  EXPECT_EQ(progress["coins"], balance);
  EXPECT_FALSE(run.events("car_destroyed").empty()) << "traffic is wrecked";
  EXPECT_FALSE(run.events("car_respawned").empty()) << "traffic comes back";
  EXPECT_FALSE(run.events("enemy_health").empty()) << "the enemy is rammed";
  EXPECT_FALSE(run.events("car").empty()) << "the cars are measured once a second";
  const auto buttons = run.events("button");
  EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const auto& e) { return e["name"] == "BuySpeedButton"; }))
      << "the bot buys an upgrade it can afford";
}

// The bot that plays like a person (late, slow-fingered, lifting between corrections) wins most
// of the first ten levels, the first in the time a newcomer would take.
TEST(AutoplayTest, TheHumanBotWinsLevelOneInTwentyToFortyFiveSecondsAndMostOfTen) {
  TempDir data;
  GameRun run = runGame({"--headless", "--autoplay", "--bot", "human", "--levels", "10", "--trace", "--data-dir",
                         data.path().string(), "--seconds", "1200"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  double started = 0;
  int won = 0, ended = 0;
  for (const auto& e : run.trace) {
    if (e["event"] == "level_start") started = e["t"];
    if (e["event"] != "level_end") continue;
    // Picks out the first level_end only; at that point started still holds the start of level 1.
    if (ended++ == 0) {
      EXPECT_TRUE(e["completed"].get<bool>()) << "level 1";
      const double took = e["t"].get<double>() - started;
      EXPECT_GE(took, 20.0);
      EXPECT_LE(took, 45.0);
    }
    if (e["completed"].get<bool>()) ++won;
    // Holds for lost levels too, so a bot that fails must fail on the road.
    EXPECT_LT(e["offroad_seconds"].get<double>(), 3.0);
  }
  EXPECT_EQ(ended, 10);
  EXPECT_GE(won, 7);
}

// With no input after PLAY the player's car follows every bend of each world by itself.
TEST(AutoplayTest, HandsOffTheCarKeepsToTheRoadInEveryWorld) {
  // The first level of each of the three worlds, which change every five levels.
  for (int level : {1, 6, 11}) {
    SCOPED_TRACE("level " + std::to_string(level));
    TempDir data;
    data.write("PlayerProgress.json", R"({"level":)" + std::to_string(level) +
                                          R"(,"lives":0,"coins":0,"upgrades":{"speedLevel":0,"damageLevel":0}})");
    // The only input is the click on the start button. The script lasts 63 seconds and the run 64,
    // which leaves time for the level to end.
    data.write("handsoff.txt", "wait 1\nclick StartButton\nwait 62\n");
    GameRun run = runGame({"--headless", "--script", (data.path() / "handsoff.txt").string(), "--trace",
                           "--data-dir", data.path().string(), "--seconds", "64"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto ends = run.events("level_end");
    // Exactly one level must end, which also makes the index below valid.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_LT(ends[0]["offroad_seconds"].get<double>(), 0.5);
    // Other cars may be put back on the road during the run; the player's must not need it.
    for (const auto& e : run.events("car_reset")) EXPECT_NE(e["type"], "Player");
  }
}
