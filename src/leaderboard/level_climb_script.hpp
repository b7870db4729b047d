#pragma once
// The leaderboard on the level-completed screen: remembers the player's leaderboard score when a
// level starts and, once the level is completed and its coins are banked, climbs the board from
// that score to the new one. Opens the leaderboard database and drifts the generated scores once
// per day of play.
#include <functional>

#include "game/game_state.hpp"
#include "leaderboard/leader_board_script.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/routine.hpp"

namespace Kelvaro::Roadvex {

class LevelClimbScript : public roadvex::platform::Component {
 public:
  static constexpr const char* kDriftDayKey = "leaderboard_drift_day";

  roadvex::platform::Ref<LeaderBoardScript> leaderBoard;
  // Wait after the screen shows, so the reward has been paid and the card has settled.
  float startDelay = 0.6f;
  // The leaderboard score when the current level started.
  int levelStartScore = -1;
  // Told when a climb starts (after the board is shown).
  std::function<void(const LeaderBoardScript&)> onClimb;

  // Runs IncrementFakeScores with the days since the last drift, once per day (not on the day of
  // the first start); `today` is a day number.
  static void DriftOncePerDay(int today, int playerScore);

 protected:
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void LevelStarted();
  void StateChanged(GameState state);
  roadvex::platform::Routine Climb_CR();
  roadvex::platform::RoutineId _climb = 0;
};

}  // namespace Kelvaro::Roadvex
