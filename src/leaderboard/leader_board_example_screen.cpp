/*
 * Drives the board in the order it needs: Show computes the ranks and steps, Count animates them,
 * and Hide stops the count before the base screen hides.
 */
#include "leaderboard/leader_board_example_screen.hpp"

#include "leaderboard/leaderboard_db.hpp"

namespace Kelvaro::Roadvex {

void LeaderBoardExampleScreen::SetupScreen() { LeaderboardDB::SetupDB(); }

void LeaderBoardExampleScreen::Show() {
  ScreenScript::Show();
  const int s = LeaderBoardScript::PlayerScore();
  if (LeaderBoardScript* board = leaderBoard.get()) {
    board->Show(s, s + 100);
    board->Count([] {});
  }
}

void LeaderBoardExampleScreen::Hide() {
  if (LeaderBoardScript* board = leaderBoard.get()) board->Stop();
  ScreenScript::Hide();
}

}  // namespace Kelvaro::Roadvex
