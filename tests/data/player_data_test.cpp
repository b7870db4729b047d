/*
 * Checks the player's progress as the game changes it: coins, levels, lives, score and success
 * ratio. ZelPlayerData is all static state, backed by a progress file in the data folder and by
 * Preferences, so the fixture gives each test a new folder, resets the counters and calls Init
 * before anything is read. Tests then call setters or level events and compare the values in
 * memory with what was stored, and count the change notifications.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/preference_keys.hpp"
#include "data/zel_player_data.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/time.hpp"
#include "support/temp_dir.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::Delegate;
using roadvex::platform::Engine;
using roadvex::platform::Failure;
using roadvex::platform::Preferences;
using Keys = PreferenceKeys;

namespace {

class PlayerDataTest : public ::testing::Test {
 protected:
  roadvex::testing::TempDir dir;
  int coinEvents = 0, collectedEvents = 0, livesEvents = 0;
  // The delegates are kept as members because TearDown has to remove the same ones that SetUp
  // added.
  Delegate<void()> onCoins = Delegate<void()>::callable([this] { ++coinEvents; });
  Delegate<void()> onCollected = Delegate<void()>::callable([this] { ++collectedEvents; });
  Delegate<void()> onLives = Delegate<void()>::callable([this] { ++livesEvents; });

  void SetUp() override {
    // The folder has to be switched before Init, which reads stored values.
    dir.useAsDataFolder();
    // These three are plain static fields that keep their value from the test before.
    ZelPlayerData::levelRetries = 0;
    ZelPlayerData::lastRestartLevel = 0;
    ZelPlayerData::levelStartTime = 0;
    ZelPlayerData::Init();
    // Subscribing after Init keeps anything raised while loading out of the counts.
    ZelPlayerData::ChangeCoins += onCoins;
    ZelPlayerData::ChangeCollectedCoins += onCollected;
    ZelPlayerData::ChangeLives += onLives;
  }
  void TearDown() override {
    // The callbacks capture this fixture, so they must be gone before it is destroyed; the static
    // events live on.
    ZelPlayerData::ChangeCoins -= onCoins;
    ZelPlayerData::ChangeCollectedCoins -= onCollected;
    ZelPlayerData::ChangeLives -= onLives;
  }
};

}  // namespace

TEST_F(PlayerDataTest, FirstRunDefaults) {
  EXPECT_EQ(ZelPlayerData::level(), 1);
  EXPECT_EQ(ZelPlayerData::levelIndex(), 0);
  EXPECT_EQ(ZelPlayerData::coins(), 0);
  EXPECT_EQ(ZelPlayerData::username(), "You");
  EXPECT_FLOAT_EQ(ZelPlayerData::successRatio(), 0.5f);
  EXPECT_EQ(ZelPlayerData::score, 0);
  // No setter has run, so loading alone is enough to create the file.
  EXPECT_TRUE(std::filesystem::exists(dir / "PlayerProgress.json"));
}

TEST_F(PlayerDataTest, HighSuccessRatioIsLoweredAtInitAndWrittenBack) {
  struct Case { float stored, loaded; };
  // Only the first case is changed: 0.9 * 0.85 = 0.765. The value 0.8 is left as it is, so the
  // limit itself is not lowered.
  for (Case c : {Case{0.9f, 0.9f * 0.85f}, Case{0.8f, 0.8f}, Case{0.2f, 0.2f}}) {
    Preferences::setFloat(Keys::successRatio, c.stored);
    ZelPlayerData::Init();
    EXPECT_FLOAT_EQ(ZelPlayerData::successRatio(), c.loaded) << c.stored;
    EXPECT_FLOAT_EQ(Preferences::getFloat(Keys::successRatio), c.loaded) << c.stored;
  }
  EXPECT_NEAR(0.9f * 0.85f, 0.765f, 1e-6f);
}

TEST_F(PlayerDataTest, SpendingKeepsTheTotalEarningRaisesIt) {
  ZelPlayerData::setCoins(1500);
  EXPECT_EQ(ZelPlayerData::totalCoinsEverCollected(), 1500);
  // The total follows rises only. Going from 1500 to 500 leaves it at 1500, and going from 500 to
  // 900 adds 400, which makes 1900.
  ZelPlayerData::setCoins(500);  // a purchase
  EXPECT_EQ(ZelPlayerData::coins(), 500);
  EXPECT_EQ(Preferences::getInt(Keys::totalCoins), 1500);
  ZelPlayerData::setCoins(900);  // earning 400
  EXPECT_EQ(Preferences::getInt(Keys::totalCoins), 1900);
  // Spending notifies as well, so three calls give three events.
  EXPECT_EQ(coinEvents, 3);
  EXPECT_EQ(dir.read("PlayerProgress.json"),
            R"({"level":1,"lives":0,"coins":900,"upgrades":{"speedLevel":0,"damageLevel":0}})");
}

TEST_F(PlayerDataTest, LevelIsNeverStoredBelowOne) {
  for (int v : {0, -5, 1}) {
    ZelPlayerData::setLevel(v);
    EXPECT_EQ(ZelPlayerData::level(), 1) << v;
  }
  ZelPlayerData::setLevel(12);
  EXPECT_EQ(ZelPlayerData::levelIndex(), 11);
}

// A level below 1 can only come from an edited file: it is read as an unreadable record, moved
// aside, and play starts from level 1 instead of failing on every start.
TEST_F(PlayerDataTest, ALevelBelowOneFromAnEditedFileIsMovedAside) {
  for (const char* text : {R"({"level":-2,"coins":70})", R"({"level":0})"}) {
    // A folder for each text keeps the count of files moved aside separate. That count also proves
    // that the new folder was read, since the other values match those of a new player.
    roadvex::testing::TempDir fresh;
    fresh.useAsDataFolder();
    fresh.write("PlayerProgress.json", text);
    EXPECT_EQ(ZelPlayerData::levelIndex(), 0) << text;
    EXPECT_EQ(ZelPlayerData::GetSceneIndexForCurrentLevel(), 2);
    // The first text holds 70 coins; they go with the rest of the record instead of being kept
    // beside a corrected level.
    EXPECT_EQ(ZelPlayerData::coins(), 0);
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(fresh.path()))
      if (e.path().filename().string().rfind("PlayerProgress.json.corrupt-", 0) == 0) {
        ++aside;
        EXPECT_EQ(fresh.read(e.path().filename().string()), text);
      }
    EXPECT_EQ(aside, 1) << text;
  }
}

TEST_F(PlayerDataTest, SceneIndexCyclesThroughThreeWorldsFiveLevelsEach) {
  // The pairs fit 2 + ((level - 1) / 5) % 3 in whole numbers. Level 11 gives 10 / 5 = 2, so scene
  // 4; level 16 gives 3 % 3 = 0 and is back at scene 2; level 36 gives 7 % 3 = 1, so scene 3.
  const std::pair<int, int> cases[] = {{1, 2}, {5, 2}, {6, 3}, {10, 3}, {11, 4}, {15, 4}, {16, 2}, {31, 2}, {36, 3}};
  for (auto [level, scene] : cases) {
    ZelPlayerData::setLevel(level);
    EXPECT_EQ(ZelPlayerData::GetSceneIndexForCurrentLevel(), scene) << level;
  }
}

TEST_F(PlayerDataTest, LivesNeverGoBelowZeroAndAlwaysNotify) {
  ZelPlayerData::setLives(-1);
  EXPECT_EQ(ZelPlayerData::lives(), 0.0f);
  ZelPlayerData::setLives(2.5f);
  EXPECT_EQ(ZelPlayerData::lives(), 2.5f);
  // The call that was raised from -1 to 0 counts too.
  EXPECT_EQ(livesEvents, 2);
}

TEST_F(PlayerDataTest, LevelStartResetsCountersAndLevelUpBanksCoins) {
  ZelPlayerData::setCollectedCoins(7);
  ZelPlayerData::setSuccessRatio(0.3f);
  ZelPlayerData::LevelStart();
  EXPECT_EQ(ZelPlayerData::collectedCoins(), 0);
  EXPECT_EQ(ZelPlayerData::lives(), 3.0f);
  EXPECT_FLOAT_EQ(ZelPlayerData::successRatio(), 0.5f) << "level 1 resets the ratio";
  // One event comes from setting 7 and one from the reset in LevelStart.
  EXPECT_EQ(collectedEvents, 2);
  EXPECT_EQ(livesEvents, 1);

  ZelPlayerData::setCoins(100);
  ZelPlayerData::setCollectedCoins(25);
  ZelPlayerData::levelRetries = 4;
  ZelPlayerData::LevelUp();
  EXPECT_EQ(ZelPlayerData::level(), 2);
  EXPECT_EQ(ZelPlayerData::coins(), 125);
  EXPECT_EQ(ZelPlayerData::levelRetries, 0);
  // The total rises by 100 and then by the 25 banked. Collected coins count when they reach the
  // balance, so they are not added twice.
  EXPECT_EQ(ZelPlayerData::totalCoinsEverCollected(), 125);

  ZelPlayerData::setSuccessRatio(0.3f);
  ZelPlayerData::LevelStart();
  EXPECT_FLOAT_EQ(ZelPlayerData::successRatio(), 0.3f) << "only level 1 resets the ratio";
}

TEST_F(PlayerDataTest, WinsFailsAndLocksMoveScoreAndRatio) {
  ZelPlayerData::setSuccessRatio(0.5f);
  ZelPlayerData::levelRetries = 3;
  ZelPlayerData::LevelWon();
  EXPECT_EQ(ZelPlayerData::score, 1);
  EXPECT_EQ(Preferences::getInt(Keys::score), 1);
  // A win moves the ratio 13 % of the way to 1, here from 0.5 to 0.565, so it can approach 1 but
  // not pass it. A failure below scales it by 0.86, to 0.43.
  EXPECT_FLOAT_EQ(ZelPlayerData::successRatio(), 0.13f + 0.87f * 0.5f);
  EXPECT_EQ(ZelPlayerData::levelRetries, 0);

  ZelPlayerData::setSuccessRatio(0.5f);
  ZelPlayerData::LevelFailed();
  EXPECT_FLOAT_EQ(ZelPlayerData::successRatio(), 0.86f * 0.5f);
  EXPECT_EQ(ZelPlayerData::levelRetries, 1);

  ZelPlayerData::LevelLocked();
  ZelPlayerData::LevelLocked();
  // The win left the score at 1 and two locked levels bring it to -1: the score has no floor at
  // zero.
  EXPECT_EQ(ZelPlayerData::score, -1);
  EXPECT_EQ(Preferences::getInt(Keys::score), -1);
}

TEST_F(PlayerDataTest, RestartLowersTheRatioOncePerLevelAndCountsLateRestarts) {
  Engine engine;  // drives the game clock
  auto advance = [&](float seconds) {
    // Steps of a quarter second: 5 s takes 20 frames. The small margin keeps a rounding error from
    // adding another step.
    for (float t = 0; t < seconds - 1e-4f; t += 0.25f) engine.runFrame(0.25f);
  };
  ZelPlayerData::setLevel(3);
  ZelPlayerData::setSuccessRatio(0.5f);
  ZelPlayerData::LevelStart();
  advance(5);
  ZelPlayerData::RestartLevel();
  // The second restart on level 3 must not lower the ratio again: it stays at 0.46 and does not
  // fall to 0.4232. lastRestartLevel remembers the level.
  ZelPlayerData::RestartLevel();
  EXPECT_FLOAT_EQ(ZelPlayerData::successRatio(), 0.5f * 0.92f);
  EXPECT_EQ(ZelPlayerData::lastRestartLevel, 3);
  EXPECT_EQ(ZelPlayerData::levelRetries, 0) << "restarts within 10 s are not counted";

  ZelPlayerData::LevelStart();
  advance(11);
  ZelPlayerData::RestartLevel();
  EXPECT_EQ(ZelPlayerData::levelRetries, 1);
  // This restart is late enough to count as a retry, but level 3 has already paid its reduction,
  // so the ratio does not move.
  EXPECT_FLOAT_EQ(ZelPlayerData::successRatio(), 0.5f * 0.92f);
}

TEST_F(PlayerDataTest, NameSurvivesARestartAndClearingPrefsKeepsSaveFiles) {
  ZelPlayerData::setUsername("Mira");
  ZelPlayerData::setCoins(40);
  // Writing the preferences out and reading them back before Init has the effect of a new start of
  // the game.
  Preferences::flush();
  Preferences::reload();
  ZelPlayerData::Init();
  EXPECT_EQ(ZelPlayerData::username(), "Mira");

  // A win first, so that the score has something to be reset from.
  ZelPlayerData::LevelWon();
  ZelPlayerData::ResetScoreAndClearPrefs();
  EXPECT_EQ(ZelPlayerData::username(), "You");
  EXPECT_EQ(ZelPlayerData::score, 0);
  EXPECT_EQ(ZelPlayerData::totalCoinsEverCollected(), 0);
  EXPECT_FALSE(Preferences::hasKey(Keys::username));
  EXPECT_EQ(ZelPlayerData::coins(), 40) << "save files are not touched";
}
