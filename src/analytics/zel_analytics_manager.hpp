#pragma once
// Retention and activity counters kept in the preferences; the day-1, 2, 3 and 7 level milestones
// go to the publisher SDK as design events ("D1-level" ... with the player's level as the value).
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"

namespace Kelvaro::Roadvex {

class ZelAnalyticsManager : public roadvex::platform::Component {
 public:
  // The live manager (empty once it is destroyed).
  static ZelAnalyticsManager* instance() { return _instance.get(); }
  // The one manager of the run: the live one, or a new one on an object kept across scene loads.
  static ZelAnalyticsManager& EnsureInstance(roadvex::platform::Engine& engine);

  // The local wall clock; tests replace it. Fields as std::tm (tm_year from 1900, tm_mon from 0).
  static inline std::function<std::tm()> localNow = [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
  };
  // Whole days from 31 October 2018 00:00 to `local`, truncated toward zero.
  static std::int32_t DayNumber(const std::tm& local);
  static std::int32_t Today() { return DayNumber(localNow()); }

  std::int32_t day = 0;
  bool levelStarted = false;
  std::int32_t gameNumber = 0;
  std::int32_t adNumber = 0;
  std::int32_t rvNumber = 0;

  void OnInitialized();
  void UpdateCurrentDay(bool atAppStart);
  void IncrementDay();
  std::int32_t GetCurrentDay() const;
  void LevelStart(std::int32_t level_id);
  void LevelCompleted(std::int32_t level_id);
  void MinigameCompleted(std::int32_t level_id, std::int32_t score);
  void LevelSkipped();
  void LevelRestart(float timeSpent);
  void LevelSkippedToMenu();
  void LevelFailed(std::int32_t level_id);
  void AllLevelsCompleted(std::int32_t levels, std::int32_t totalTimeSpent);
  void LogCustomEvent(const std::string& name);
  void LogCustomEvent(const std::string& name, const std::map<std::string, std::string>& parameters);
  void IncrementGamePlayedAndLogEvent();
  void didShowInterstitialAd();
  void didShowRewardedVideo(const std::string& rvType);

 protected:
  void onCreate() override;
  void onDisable() override;

 private:
  // The game never runs inside an editor.
  static constexpr bool kInsideEditor = false;
  static inline roadvex::platform::Ref<ZelAnalyticsManager> _instance;
};

}  // namespace Kelvaro::Roadvex
