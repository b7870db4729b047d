/*
 * Checks how days since install, milestone events and play counters follow from a faked clock, a
 * fake SDK and stored preferences. The fixture gives each test its own data folder, engine and
 * SDK; a test sets the date, creates a manager and drives it through level calls, then reads back
 * the sent events and the saved keys. A second manager in one test stands for a later run, because
 * the preferences carry over. Two tests do without the fixture: one for the day arithmetic, one
 * for the default SDK.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "analytics/zel_analytics_manager.hpp"
#include "data/preference_keys.hpp"
#include "data/zel_player_data.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/preferences.hpp"
#include "platform/sdk/publisher_sdk.hpp"
#include "support/temp_dir.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::Engine;
using roadvex::platform::FakePublisherSdk;
using roadvex::platform::Preferences;
using roadvex::platform::PublisherSdk;
using Keys = PreferenceKeys;
using Events = std::vector<std::pair<std::string, float>>;

namespace {

std::tm localTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  // std::tm counts years from 1900 and months from 0, so 10 March 2024 is stored as 124, 2, 10.
  // Fields not set here stay zero.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return tm;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  roadvex::testing::TempDir dir;
  Engine engine;
  FakePublisherSdk sdk;
  std::tm now = localTime(2024, 3, 10);
  decltype(ZelAnalyticsManager::localNow) savedClock = ZelAnalyticsManager::localNow;

  void SetUp() override {
    dir.useAsDataFolder();
    PublisherSdk::setInstance(&sdk);
    // The clock captures this fixture and reads now at call time, so a later change of date takes
    // effect at once; left installed, it would point to a destroyed fixture.
    ZelAnalyticsManager::localNow = [this] { return now; };
  }
  void TearDown() override {
    ZelAnalyticsManager::localNow = savedClock;
    PublisherSdk::setInstance(nullptr);
  }
  ZelAnalyticsManager* make() { return engine.createObject("Analytics")->addComponent<ZelAnalyticsManager>(); }
  void openOn(int monthDay) { now = localTime(2024, 3, monthDay); }
};

}  // namespace

TEST(DayNumberTest, WholeLocalDaysSinceTheEpochDate) {
  struct Case { std::tm when; std::int32_t day; };
  // The count cuts toward zero: noon on 30 October 2018 is half a day before the epoch and gives
  // 0, while 23:00 on the 29th, 25 hours before, gives -1.
  const Case cases[] = {
      {localTime(2018, 10, 31, 0, 0, 0), 0},   {localTime(2018, 10, 31, 23, 59, 59), 0},
      {localTime(2018, 11, 1, 0, 0, 0), 1},    {localTime(2018, 10, 30, 12), 0},
      {localTime(2018, 10, 29, 23, 0), -1},    {localTime(2019, 10, 31, 0, 0, 0), 365},
      {localTime(2024, 3, 1, 0, 0, 1), 1948},
  };
  for (const Case& c : cases) EXPECT_EQ(ZelAnalyticsManager::DayNumber(c.when), c.day) << std::asctime(&c.when);
}

TEST_F(AnalyticsTest, FirstRunStoresKeysAndSendsNothing) {
  sdk.initialized = true;
  auto* m = make();
  EXPECT_EQ(ZelAnalyticsManager::instance(), m);
  EXPECT_EQ(m->GetCurrentDay(), 0);
  EXPECT_FALSE(Preferences::hasKey(Keys::installDay)) << "an initialised SDK means no day update at creation";
  // The first level start runs the day update that creation left out. With no install day stored,
  // today becomes both days, so day is 0 and no milestone is due.
  m->LevelStart(1);
  const std::int32_t today = ZelAnalyticsManager::Today();
  EXPECT_EQ(Preferences::getInt(Keys::lastDay), today);
  EXPECT_EQ(Preferences::getInt(Keys::installDay), today);
  EXPECT_EQ(Preferences::getString(Keys::firstAppVersion), roadvex::platform::Device::applicationVersion());
  EXPECT_EQ(m->day, 0);
  EXPECT_TRUE(sdk.events.empty());
}

TEST_F(AnalyticsTest, MilestonesAreSentOnTheFirstUpdateOfTheirDay) {
  openOn(10);
  make()->UpdateCurrentDay(true);  // install day
  // The event carries the level the player is on; "score" (levels won) is never written by the
  // game flow and does not decide it.
  ZelPlayerData::setLevel(5);
  Preferences::setInt(Keys::score, 9);
  struct Case { int monthDay; Events expected; };
  const Case cases[] = {
      {11, {{"D1-level", 5.0f}}}, {12, {{"D2-level", 5.0f}}}, {13, {{"D3-level", 5.0f}}},
      {14, {}}, {16, {}}, {17, {{"D7-level", 5.0f}}}, {20, {}},
  };
  // The install day stays 10 March throughout, so 17 March is day 7 and sends D7-level, while days
  // 4, 6 and 10 send nothing.
  for (const Case& c : cases) {
    openOn(c.monthDay);
    sdk.events.clear();
    auto* m = make();
    m->LevelStart(3);
    m->LevelFailed(3);
    m->LevelStart(3);  // still started after a failure: no second update
    m->LevelCompleted(3);
    m->LevelStart(4);  // same day: nothing new
    EXPECT_EQ(sdk.events, c.expected) << "day of month " << c.monthDay;
    EXPECT_EQ(m->day, c.monthDay - 10);
    EXPECT_EQ(Preferences::getInt(Keys::lastDay), ZelAnalyticsManager::Today());
  }
}

TEST_F(AnalyticsTest, SdkInitialisationRunsTheDayUpdate) {
  openOn(10);
  // Both days are stored as 10 March, as after an earlier run; moving the clock to the 11th then
  // makes one day since install.
  Preferences::setInt(Keys::installDay, ZelAnalyticsManager::Today());
  Preferences::setInt(Keys::lastDay, ZelAnalyticsManager::Today());
  openOn(11);
  auto* m = make();  // the SDK is not initialised yet: the manager waits for it
  EXPECT_EQ(sdk.onInitializationFinished.count(), 1u);
  EXPECT_TRUE(sdk.events.empty());
  sdk.finishInitialization();
  EXPECT_EQ(sdk.events, (Events{{"D1-level", 1.0f}}));
  EXPECT_EQ(m->day, 1);
  // Disabling has to take the handler off again, or the SDK could call a manager that is gone.
  m->setEnabled(false);
  EXPECT_EQ(sdk.onInitializationFinished.count(), 0u);
}

TEST_F(AnalyticsTest, GameCountsFollowTheLevelCycle) {
  sdk.initialized = true;
  auto* m = make();
  m->LevelRestart(0.0f);
  EXPECT_EQ(m->gameNumber, 0) << "no level started";
  m->LevelStart(1);
  m->LevelRestart(-1.0f);
  EXPECT_EQ(m->gameNumber, 0);
  m->LevelRestart(0.0f);
  EXPECT_EQ(m->gameNumber, 1);
  EXPECT_TRUE(m->levelStarted);
  m->LevelCompleted(1);
  // The second completion finds no open level and is not counted: one restart and one completion
  // make 2.
  m->LevelCompleted(1);
  EXPECT_EQ(m->gameNumber, 2);
  m->LevelStart(2);
  m->MinigameCompleted(2, 10);
  m->LevelStart(3);
  m->LevelSkipped();
  m->LevelStart(4);
  m->LevelSkippedToMenu();
  EXPECT_FALSE(m->levelStarted);
  EXPECT_EQ(m->gameNumber, 4);
  EXPECT_EQ(Preferences::getInt(Keys::gameNumber), 4);
  m->didShowInterstitialAd();
  m->didShowRewardedVideo("coins");
  m->didShowRewardedVideo("lives");
  EXPECT_EQ(Preferences::getInt(Keys::adNumber), 1);
  EXPECT_EQ(Preferences::getInt(Keys::rvNumber), 2);

  auto* again = make();  // counters are reloaded by the next day update
  again->LevelStart(5);
  EXPECT_EQ(again->gameNumber, 4);
  EXPECT_EQ(again->rvNumber, 2);
  EXPECT_TRUE(sdk.events.empty());
}

TEST_F(AnalyticsTest, IncrementDayOnTheSameDaySendsNothing) {
  sdk.initialized = true;
  auto* m = make();
  EXPECT_EQ(m->GetCurrentDay(), 0);
  // Each call adds one to the day without moving the clock; days 1 and 2 would be milestones on a
  // new date.
  m->IncrementDay();
  EXPECT_EQ(m->day, 1);
  EXPECT_EQ(m->GetCurrentDay(), 1);
  m->IncrementDay();
  EXPECT_EQ(m->day, 2);
  EXPECT_TRUE(sdk.events.empty()) << "today still equals the last day";
}

TEST(DefaultPublisherSdkTest, InitialisesShortlyAfterStartAndLogsDesignEvents) {
  roadvex::testing::TempDir dir;
  dir.useAsDataFolder();
  Engine engine;
  roadvex::platform::DefaultPublisherSdk sdk(&engine, 0.1f);
  int finished = 0;
  auto handler = roadvex::platform::Delegate<void()>::callable([&] { ++finished; });
  sdk.onInitializationFinished += handler;
  std::vector<std::string> traced;
  auto tracer = roadvex::platform::Delegate<void(std::string, float)>::callable(
      [&](std::string name, float v) { traced.push_back(name + "=" + std::to_string(static_cast<int>(v))); });
  PublisherSdk::onDesignEvent += tracer;

  // One frame is about 0.017 s, short of the 0.1 s delay; ten more bring it to about 0.18 s. The
  // further ten show that the finish is announced once.
  engine.runFrame(1.0f / 60.0f);
  EXPECT_FALSE(sdk.isInitialized());
  for (int i = 0; i < 10; ++i) engine.runFrame(1.0f / 60.0f);
  EXPECT_TRUE(sdk.isInitialized());
  for (int i = 0; i < 10; ++i) engine.runFrame(1.0f / 60.0f);
  EXPECT_EQ(finished, 1);

  sdk.designEvent("D1-level", 5.0f);
  sdk.designEvent("say \"hi\"", 2.5f);
  // onDesignEvent is static and the tracer captures a local vector, so it must come off before the
  // test ends.
  PublisherSdk::onDesignEvent -= tracer;
  EXPECT_EQ(dir.read("sdk-events.jsonl"), "{\"name\":\"D1-level\",\"value\":5.0}\n{\"name\":\"say \\\"hi\\\"\",\"value\":2.5}\n");
  EXPECT_EQ(traced, (std::vector<std::string>{"D1-level=5", "say \"hi\"=2"}));
}

TEST_F(AnalyticsTest, OneManagerServesTheWholeRunAcrossSceneLoads) {
  engine.registerScene(2, "World", [](Engine& e) { ZelAnalyticsManager::EnsureInstance(e); });
  engine.loadSceneNow(2);
  ZelAnalyticsManager* first = ZelAnalyticsManager::instance();
  ASSERT_NE(first, nullptr);
  first->LevelStart(1);
  // Loading the scene again calls EnsureInstance again, which must find the existing manager and
  // keep its open level.
  for (int reload = 0; reload < 2; ++reload) {
    engine.loadSceneNow(2);
    engine.runFrame(1.0f / 60.0f);
  }
  EXPECT_EQ(ZelAnalyticsManager::instance(), first);
  EXPECT_TRUE(first->levelStarted) << "a reload does not reopen the level for the day update";
}

TEST_F(AnalyticsTest, CountersStopAtTheLimitInsteadOfWrapping) {
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  Preferences::setInt(Keys::gameNumber, max);
  Preferences::setInt(Keys::adNumber, max);
  auto* m = make();
  // Starting a level loads the stored counters, so the completion and the ad below add to counts
  // already at their maximum.
  m->LevelStart(1);
  m->LevelCompleted(1);
  m->didShowInterstitialAd();
  EXPECT_EQ(m->gameNumber, max);
  EXPECT_EQ(Preferences::getInt(Keys::gameNumber), max);
  EXPECT_EQ(m->adNumber, max);
}
