/*
 * Gives a row a fixed position from its index and adds a moving offset to it on update. Rows that
 * start above the player's cell have no offset. When the scrolling holder carries one below that
 * cell, onUpdate adds one to its place and Slide eases the offset to one row lower, which keeps a
 * gap for the player.
 */
#include "leaderboard/leaderboard_cell.hpp"

#include "game/zel_lerp.hpp"
#include "leaderboard/flag_sprites.hpp"
#include "leaderboard/leader_board_script.hpp"
#include "leaderboard/my_extensions.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void LeaderboardCell::setRanking(int value) {
  _ranking = value;
  if (TextLabel* l = rankLabel.get()) l->setText(MyExtensions::ToRank(value));
}

void LeaderboardCell::Init(int index, const LeaderboardDB::Player& player, LeaderBoardScript* board) {
  leaderBoard.reset(board);
  if (UiRect* holder = board->parent.get()) {
    object().transform().setParent(&holder->transform(), false);
    object().transform().setLocalScale({1, 1, 1});
  }
  setRanking(player.place);
  over = index > board->rowsBelow;
  if (!over) {
    offset = {0, -kRowHeight};
    setRanking(ranking() + 1);
  } else {
    offset = {0, 0};
  }
  // With rowsBelow 3, index 4 lies at 28 * 4 = 112 and index 3 at 84, shown at 56 by its offset,
  // so 84 stays free. With rowsBelow 1, index 2 gives 28 * (2 + 3 - 1) = 112 as well.
  pos = {0, kRowHeight * static_cast<float>(index + 3 - board->rowsBelow)};
  if (UiRect* r = rectTRN.get()) {
    r->setOffsetMin({0, r->offsetMin().y});
    r->setOffsetMax({0, r->offsetMax().y});
    r->setAnchoredPosition(pos + offset);
    Vec3 local = r->transform().localPosition();
    r->transform().setLocalPosition({local.x, local.y, 0});
  }
  if (TextLabel* l = nameLabel.get()) l->setText(player.username);
  if (TextLabel* l = scoreLabel.get()) l->setText(MyExtensions::ToScore(player.score));
  if (Image* f = flag.get()) {
    f->sprite = FlagSprites::Get(player.country);
    // No flag for that code: nothing drawn rather than a plain rectangle.
    f->setEnabled(f->sprite != nullptr);
  }
}

void LeaderboardCell::onUpdate() {
  LeaderBoardScript* board = leaderBoard.get();
  // The player's own cell is of this class too, but it must not follow the scroll logic.
  if (!board || board->myCell.get() == this) return;
  UiRect* r = rectTRN.get();
  UiRect* holder = board->parent.get();
  LeaderboardCell* mine = board->myCell.get();
  if (!r) return;
  if (over && holder && mine && mine->rectTRN) {
    const float y = r->anchoredPosition().y + holder->anchoredPosition().y;
    // The switch comes half a row early: with the player's cell at 84, a row counts as passed
    // below 98. Clearing over first makes this happen once and gives Slide_CR its lower target.
    if (y < mine->rectTRN->anchoredPosition().y + kRowHeight * 0.5f) {
      over = false;
      setRanking(ranking() + 1);
      Slide();
    }
  }
  r->setAnchoredPosition(pos + offset);
}

void LeaderboardCell::Slide() {
  if (_slide) stopRoutine(_slide);
  _slide = startRoutine(Slide_CR());
}

Routine LeaderboardCell::Slide_CR() {
  // Starts from the present offset, so a restarted slide goes on without a jump.
  const Vec2 from = offset;
  const Vec2 to = over ? Vec2{0, 0} : Vec2{0, -kRowHeight};
  float elapsed = 0;
  while (elapsed < kSlideSeconds) {
    offset = {ZelLerp::EaseInOutCubic(from.x, to.x, elapsed, kSlideSeconds),
              ZelLerp::EaseInOutCubic(from.y, to.y, elapsed, kSlideSeconds)};
    co_await WaitEndOfFrame{};
    elapsed += Time::unscaledDeltaTime();
  }
  offset = to;
  _slide = 0;
}

}  // namespace Kelvaro::Roadvex
