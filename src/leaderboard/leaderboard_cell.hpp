#pragma once
// One row of the leaderboard: rank, flag, name and score. Rows are 28 units apart; a row still
// above the player's row drops one row and one place once the scrolling list carries it below.
#include "leaderboard/leaderboard_db.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/core/routine.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

class LeaderBoardScript;

class LeaderboardCell : public roadvex::platform::Component {
 public:
  static constexpr float kRowHeight = 28;
  static constexpr float kSlideSeconds = 0.35f;

  roadvex::platform::Ref<LeaderBoardScript> leaderBoard;
  roadvex::platform::Ref<roadvex::platform::TextLabel> rankLabel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> nameLabel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> scoreLabel;
  roadvex::platform::Ref<roadvex::platform::Image> flag;
  roadvex::platform::Ref<roadvex::platform::UiRect> rectTRN;
  roadvex::platform::Vec2 pos{};
  roadvex::platform::Vec2 offset{};
  bool over = false;

  int ranking() const { return _ranking; }
  void setRanking(int value);

  // Row `index` (1 at the bottom) of `leaderBoard`, showing `player`.
  void Init(int index, const LeaderboardDB::Player& player, LeaderBoardScript* board);
  // Starts (or restarts) the slide of `offset` towards its resting place.
  void Slide();

 protected:
  void onUpdate() override;

 private:
  roadvex::platform::Routine Slide_CR();
  int _ranking = 0;
  roadvex::platform::RoutineId _slide = 0;
};

}  // namespace Kelvaro::Roadvex
