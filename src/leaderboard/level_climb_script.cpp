/*
 * Connects the board to the game's events. LevelStarted records the score, a change to
 * LevelCompleted starts Climb_CR, and a change to another state hides the board. Climb_CR waits,
 * then shows and counts from the recorded score to the present one; a state change during the wait
 * cancels it.
 */
#include "leaderboard/level_climb_script.hpp"

#include "analytics/zel_analytics_manager.hpp"
#include "game/zel_game_manager.hpp"
#include "leaderboard/leaderboard_db.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/preferences.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void LevelClimbScript::DriftOncePerDay(int today, int playerScore) {
  const int last = Preferences::getInt(kDriftDayKey, today);
  // The first run just stores the day, having no earlier one to count from. With 10 stored and
  // today 13, the scores drift for 3 days; an equal or earlier day does nothing.
  if (!Preferences::hasKey(kDriftDayKey) || today > last) {
    if (Preferences::hasKey(kDriftDayKey)) {
      try {
        LeaderboardDB::IncrementFakeScores(today - last, playerScore);
      } catch (const Failure& e) {
        Log::warning(std::string("Leaderboard drift: ") + e.what());
      }
    }
    // Stored after a failed drift too, so the attempt is not repeated the same day.
    Preferences::setInt(kDriftDayKey, today);
  }
}

void LevelClimbScript::onCreate() {
  LeaderboardDB::SetupDB();
  DriftOncePerDay(ZelAnalyticsManager::Today(), LeaderBoardScript::PlayerScore());
}

void LevelClimbScript::onEnable() {
  ZelGameManager::OnLevelStart += Delegate<void()>::bind<&LevelClimbScript::LevelStarted>(this);
  ZelGameManager::OnGameStateChanged += Delegate<void(GameState)>::bind<&LevelClimbScript::StateChanged>(this);
}

void LevelClimbScript::onDisable() {
  ZelGameManager::OnLevelStart -= Delegate<void()>::bind<&LevelClimbScript::LevelStarted>(this);
  ZelGameManager::OnGameStateChanged -= Delegate<void(GameState)>::bind<&LevelClimbScript::StateChanged>(this);
}

void LevelClimbScript::LevelStarted() { levelStartScore = LeaderBoardScript::PlayerScore(); }

void LevelClimbScript::StateChanged(GameState state) {
  if (_climb) {
    stopRoutine(_climb);
    _climb = 0;
  }
  if (state == GameState::LevelCompleted) _climb = startRoutine(Climb_CR());
  else if (LeaderBoardScript* board = leaderBoard.get()) board->Hide();
}

Routine LevelClimbScript::Climb_CR() {
  co_await WaitRealSeconds{startDelay};
  // Nothing below waits, so there is no routine left for StateChanged to stop; the count belongs
  // to the board.
  _climb = 0;
  const int now = LeaderBoardScript::PlayerScore();
  // Without a recorded level start the climb begins and ends at the present score.
  const int from = levelStartScore >= 0 ? levelStartScore : now;
  if (LeaderBoardScript* board = leaderBoard.get()) {
    board->Show(from, now);
    if (onClimb) onClimb(*board);
    board->Count(nullptr);
  }
}

}  // namespace Kelvaro::Roadvex
