/*
 * Keeps day, game and ad counters in the preferences and sends a design event when the player's
 * day count reaches a milestone. The day is worked out again when the publisher SDK reports that
 * it is ready and at the start of a level. The levelStarted flag pairs starts with ends, so that
 * an end without a start counts nothing. The counter members are copies of the stored values,
 * which UpdateCurrentDay reloads.
 */
#include "analytics/zel_analytics_manager.hpp"

#include <chrono>

#include "data/preference_keys.hpp"
#include "data/zel_player_data.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/device.hpp"
#include "platform/core/preferences.hpp"
#include "platform/sdk/publisher_sdk.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Delegate;
using roadvex::platform::Preferences;
using roadvex::platform::PublisherSdk;
using roadvex::platform::fmath::saturate32;
using Keys = PreferenceKeys;

namespace {
// Subscribing and unsubscribing both build their delegate here, so the one removed has the same
// method and object as the one added.
Delegate<void()> initializedHandler(ZelAnalyticsManager* m) {
  return Delegate<void()>::bind<&ZelAnalyticsManager::OnInitialized>(m);
}
}  // namespace

// 2 November 2018 06:00 is 194400 seconds after the epoch and gives 2. Times less than a day
// before the epoch give 0 as well.
std::int32_t ZelAnalyticsManager::DayNumber(const std::tm& local) {
  namespace c = std::chrono;
  // Wall-clock arithmetic on the local calendar (no time-zone shifts), like a local date difference.
  const c::sys_days date = c::year{local.tm_year + 1900} / c::month{static_cast<unsigned>(local.tm_mon + 1)} /
                           c::day{static_cast<unsigned>(local.tm_mday)};
  const c::sys_seconds when = date + c::hours{local.tm_hour} + c::minutes{local.tm_min} + c::seconds{local.tm_sec};
  const c::sys_seconds epoch = c::sys_days{c::year{2018} / c::October / 31};
  const auto elapsed = when - epoch;
  return static_cast<std::int32_t>(elapsed.count() / 86400);  // truncates toward zero
}

// The new manager is found by later calls through _instance, which onCreate sets.
ZelAnalyticsManager& ZelAnalyticsManager::EnsureInstance(roadvex::platform::Engine& engine) {
  if (ZelAnalyticsManager* live = instance()) return *live;
  roadvex::platform::SceneObject* object = engine.createObject("AnalyticsManager");
  engine.keepAcrossSceneLoads(object);
  return *object->addComponent<ZelAnalyticsManager>();
}

void ZelAnalyticsManager::onCreate() {
  _instance.reset(this);
  PublisherSdk& sdk = PublisherSdk::instance();
  if (sdk.isInitialized()) return;
  sdk.onInitializationFinished.subscribe(initializedHandler(this));
}

void ZelAnalyticsManager::onDisable() {
  // The SDK object is shared and can outlive this component, so the handler must not stay behind
  // in its event.
  PublisherSdk::instance().onInitializationFinished.unsubscribe(initializedHandler(this));
}

void ZelAnalyticsManager::OnInitialized() { UpdateCurrentDay(true); }

// Compares today with two stored day numbers: lastDay limits the event to once a day, and
// installDay gives the player's age in days. The first run stores today in both, so day is 0 and
// nothing is sent.
void ZelAnalyticsManager::UpdateCurrentDay(bool /*atAppStart*/) {
  const std::int32_t today = Today();
  std::int32_t lastDay = today;
  if (Preferences::hasKey(Keys::lastDay)) {
    lastDay = Preferences::getInt(Keys::lastDay, today);
  } else {
    Preferences::setInt(Keys::lastDay, today);
    // Written only together with the first lastDay, so a later update of the game does not replace
    // it.
    Preferences::setString(Keys::firstAppVersion, roadvex::platform::Device::applicationVersion());
  }
  gameNumber = Preferences::getInt(Keys::gameNumber, 0);
  adNumber = Preferences::getInt(Keys::adNumber, 0);
  rvNumber = Preferences::getInt(Keys::rvNumber, 0);
  std::int32_t installDay = today;
  if (Preferences::hasKey(Keys::installDay))
    installDay = Preferences::getInt(Keys::installDay, today);
  else
    Preferences::setInt(Keys::installDay, today);
  // Subtracts in 64 bits so that an extreme stored value cannot overflow. Installed on day 100 and
  // played on day 103 gives 3.
  day = static_cast<std::int32_t>(static_cast<std::int64_t>(today) - installDay);
  // Everything above is refreshed on each call; what follows runs only when the date differs from
  // the stored one.
  if (today == lastDay) return;
  // Stored before the event goes out, so a second call on the same day stops at the check above.
  Preferences::setInt(Keys::lastDay, today);
  if (kInsideEditor) return;
  // The number of the level the player is on. ("score" would say the same if the game flow counted
  // won levels there; it never does, so the event would always carry 1.)
  const float value = static_cast<float>(ZelPlayerData::level());
  const char* name = nullptr;
  // Only exact days match: a player away from day 2 to day 4 gets no event for the days missed.
  switch (day) {
    case 1: name = "D1-level"; break;
    case 2: name = "D2-level"; break;
    case 3: name = "D3-level"; break;
    case 7: name = "D7-level"; break;
    default: break;
  }
  if (name) PublisherSdk::instance().designEvent(name, value);
}

// Makes the player one day older by moving the install day back: with install day 100 and today
// 103, 99 is stored and day becomes 4. If lastDay is already today, the update refreshes day but
// sends no event.
void ZelAnalyticsManager::IncrementDay() {
  const std::int32_t today = Today();
  const std::int32_t install = Preferences::getInt(Keys::installDay, today);
  Preferences::setInt(Keys::installDay, install - 1);
  UpdateCurrentDay(false);
}

// Reads the preferences instead of the day member, so the answer is right even after midnight, and
// it writes nothing when no install day is stored.
std::int32_t ZelAnalyticsManager::GetCurrentDay() const {
  if (!Preferences::hasKey(Keys::installDay)) return 0;
  const std::int32_t today = Today();
  return today - Preferences::getInt(Keys::installDay, today);
}

// A second start before the level ends is ignored, which also skips the day update.
void ZelAnalyticsManager::LevelStart(std::int32_t /*level_id*/) {
  if (levelStarted) return;
  levelStarted = true;
  UpdateCurrentDay(false);
}

// Clearing the flag first means only the first end after a start counts.
void ZelAnalyticsManager::LevelCompleted(std::int32_t /*level_id*/) {
  if (!levelStarted) return;
  levelStarted = false;
  IncrementGamePlayedAndLogEvent();
}

void ZelAnalyticsManager::MinigameCompleted(std::int32_t level_id, std::int32_t /*score*/) { LevelCompleted(level_id); }

void ZelAnalyticsManager::LevelSkipped() { LevelCompleted(0); }

// Counts the abandoned try but leaves levelStarted set, so start, restart and completion add two
// games. A negative time counts nothing.
void ZelAnalyticsManager::LevelRestart(float timeSpent) {
  if (timeSpent >= 0.0f && levelStarted) IncrementGamePlayedAndLogEvent();
}

// Ends the level without counting it, so that the next LevelStart is accepted.
void ZelAnalyticsManager::LevelSkippedToMenu() { levelStarted = false; }

void ZelAnalyticsManager::LevelFailed(std::int32_t /*level_id*/) {}

void ZelAnalyticsManager::AllLevelsCompleted(std::int32_t /*levels*/, std::int32_t /*totalTimeSpent*/) {}

void ZelAnalyticsManager::LogCustomEvent(const std::string& /*name*/) {}

void ZelAnalyticsManager::LogCustomEvent(const std::string& /*name*/,
                                         const std::map<std::string, std::string>& /*parameters*/) {}

void ZelAnalyticsManager::IncrementGamePlayedAndLogEvent() {
  // The sum is made in 64 bits, so adding 1 to the largest 32-bit value cannot overflow before
  // saturate32 gets it.
  gameNumber = saturate32(static_cast<std::int64_t>(gameNumber) + 1);
  // Saved at once, because UpdateCurrentDay reloads the member from the preferences and would
  // otherwise undo the step.
  Preferences::setInt(Keys::gameNumber, gameNumber);
}

void ZelAnalyticsManager::didShowInterstitialAd() {
  adNumber = saturate32(static_cast<std::int64_t>(adNumber) + 1);
  Preferences::setInt(Keys::adNumber, adNumber);
}

void ZelAnalyticsManager::didShowRewardedVideo(const std::string& /*rvType*/) {
  rvNumber = saturate32(static_cast<std::int64_t>(rvNumber) + 1);
  Preferences::setInt(Keys::rvNumber, rvNumber);
}

}  // namespace Kelvaro::Roadvex
