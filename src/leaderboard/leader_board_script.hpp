#pragma once
// The animated leaderboard: a slice of the board around the player, scrolled past the player's
// own row while the rank and score count to their new values; a star burst ends a climb that
// gained places.
#include <functional>
#include <string>
#include <vector>

#include "leaderboard/leaderboard_cell.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/widget_animator.hpp"

namespace Kelvaro::Roadvex {

class LeaderBoardScript : public roadvex::platform::Component {
 public:
  // Resource path of the row template, made once per listed player.
  std::string prefab = "LeaderboardCell";
  roadvex::platform::Ref<LeaderboardCell> myCell;
  std::vector<roadvex::platform::Ref<LeaderboardCell>> list;
  roadvex::platform::Ref<roadvex::platform::UiRect> parent;
  roadvex::platform::Ref<roadvex::platform::SceneObject> container;
  roadvex::platform::Ref<roadvex::platform::SceneObject> noConnection;
  // The star burst at the end of a climb that gained places.
  std::function<void()> starParty;
  roadvex::platform::Ref<roadvex::platform::WidgetAnimator> editButton;
  roadvex::platform::Ref<roadvex::platform::WidgetAnimator> cellAnim;
  std::function<void()> doneAction;
  int steps = 0;
  int fromScore = 0, toScore = 0;
  int fromRank = 0, toRank = 0;
  // Listed players below the player's old position (3 unless the list ends sooner); their rows
  // start one row lower, leaving the gap for the player's row. With fewer than 3 the rows move up
  // by the missing ones, so the player's row keeps its place (the fourth row).
  int rowsBelow = 3;
  roadvex::platform::RoutineId countCR = 0;

  void Show(int newFromScore, int newToScore);
  void Count(std::function<void()> done);
  void Stop();
  void Hide();

  // The climb's length in seconds: places and score gained, at most 9.
  static float Duration(int steps, int fromScore, int toScore);
  // The leaderboard score the board places the player by: every coin ever earned.
  static int PlayerScore();

 protected:
  void onDestroy() override;

 private:
  roadvex::platform::Routine Count_CR();
  void ClearRows();
  void ShowNoConnection();
};

}  // namespace Kelvaro::Roadvex
