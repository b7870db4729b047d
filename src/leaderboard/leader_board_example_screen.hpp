#pragma once
// A screen that shows the leaderboard and climbs from the player's score to that score plus 100
// (reached with a development key). It opens the leaderboard database at set-up and never
// registers itself as its class's instance.
#include "leaderboard/leader_board_script.hpp"
#include "ui/screen_script.hpp"

namespace Kelvaro::Roadvex {

class LeaderBoardExampleScreen : public ScreenScript<LeaderBoardExampleScreen> {
 public:
  roadvex::platform::Ref<LeaderBoardScript> leaderBoard;

  void SetupScreen() override;
  void Show() override;
  void Hide() override;
};

}  // namespace Kelvaro::Roadvex
