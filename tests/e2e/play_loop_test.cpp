/*
 * Plays short scripted sessions of the headless game and checks them from two sides: the JSON
 * trace on standard output and the JSON files left in the data folder. The folder has to outlive
 * the run, because the script is put there first and the saved files are read back after the
 * process has ended. A save written beforehand sets the starting state, and two runs on one folder
 * show what persists.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "run_game.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::testing;

namespace {
GameRun runScript(const TempDir& data, const std::string& script, double seconds) {
  data.write("script.txt", script);
  return runGame({"--headless", "--trace", "--data-dir", data.path().string(), "--script", (data / "script.txt").string(),
                  "--seconds", std::to_string(seconds)});
}

// Gives the time of the first matching state line. The result is -1 when the state was not
// reached, so the caller asserts a value above 0 before subtracting.
double timeOfState(const GameRun& run, const std::string& state) {
  for (auto& e : run.events("state"))
    if (e["state"] == state) return e["t"];
  return -1;
}
}  // namespace

TEST(PlayLoopTest, CountdownRunsOutSixtySecondsAfterStartAndPaysOneHundred) {
  TempDir data;
  // The click comes at about 1 s and the script then waits 62 s; ending the run at 64 s leaves
  // room for the whole countdown.
  GameRun run = runScript(data, "wait 1\nclick StartButton\nwait 62\n", 64);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.events("error").empty()) << run.out;
  double playing = timeOfState(run, "Playing"), failed = timeOfState(run, "LevelFailed");
  ASSERT_GT(playing, 0) << run.out;
  ASSERT_GT(failed, 0) << run.out;
  EXPECT_NEAR(failed - playing, 60.1, 0.1);
  auto ends = run.events("level_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["completed"], false);
  auto progress = nlohmann::json::parse(data.read("PlayerProgress.json"));
  EXPECT_EQ(progress["coins"], 100);
}

TEST(PlayLoopTest, UpgradeButtonsNeedTheFullPrice) {
  struct Case { int coins; bool bought; };
  for (Case c : {Case{499, false}, Case{500, true}}) {  // the shipped first step costs 500
    // A new folder for each case, so that the save of the 499-coin run cannot reach the 500-coin
    // run.
    TempDir data;
    data.write("PlayerProgress.json", R"({"level":2,"lives":0,"coins":)" + std::to_string(c.coins) +
                                          R"(,"upgrades":{"speedLevel":0,"damageLevel":0}})");
    GameRun run = runScript(data, "wait 1\nclick BuySpeedButton\nwait 1\n", 3);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto progress = nlohmann::json::parse(data.read("PlayerProgress.json"));
    if (c.bought) {
      EXPECT_EQ(progress["coins"], 0) << run.out;
      EXPECT_EQ(progress["upgrades"]["speedLevel"], 1);
    } else {
      EXPECT_EQ(progress["coins"], 499);
      EXPECT_EQ(progress["upgrades"]["speedLevel"], 0);
      EXPECT_TRUE(run.events("button").empty()) << "a button the player cannot afford takes no click";
    }
  }
}

TEST(PlayLoopTest, SettingsSwitchesPersistAcrossRuns) {
  TempDir data;
  GameRun first = runScript(data, "wait 1\nclick SettingsButton\nwait 0.5\nclick SoundButton\nclick VibrateButton\n"
                                  "wait 0.5\nclick CloseSettingsButton\nwait 0.5\n", 4);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  auto states = first.states();
  EXPECT_NE(std::find(states.begin(), states.end(), "Settings"), states.end());
  // The last state shows that closing the settings led back to the menu.
  EXPECT_EQ(states.back(), "MainMenu");
  auto prefs = nlohmann::json::parse(data.read("preferences.json"));
  EXPECT_EQ(prefs["soundOn"]["int"], 0);
  EXPECT_EQ(prefs["vibrateOn"]["int"], 0);
  EXPECT_EQ(prefs["musicOn"]["int"], 1);
  // A second run reads them back: turning sound on again flips it to 1.
  GameRun second = runScript(data, "wait 1\nclick SettingsButton\nwait 0.5\nclick SoundButton\nwait 0.5\n", 3);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  prefs = nlohmann::json::parse(data.read("preferences.json"));
  EXPECT_EQ(prefs["soundOn"]["int"], 1);
  // Only sound was clicked in this run, so a 0 here is the value the first run stored.
  EXPECT_EQ(prefs["vibrateOn"]["int"], 0);
}
