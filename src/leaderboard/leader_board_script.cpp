/*
 * Loads the slice of the board for an old and a new score, builds one row per listed player, then
 * scrolls the rows' parent while the player's own cell counts. Show has to run before Count, since
 * it sets the scores, ranks and steps that Count_CR and Stop read. Count_CR moves just the parent
 * and the player's cell; the rows watch the parent's position in their own updates and make room
 * themselves.
 */
#include "leaderboard/leader_board_script.hpp"

#include <algorithm>
#include <cmath>

#include "data/zel_player_data.hpp"
#include "game/zel_lerp.hpp"
#include "leaderboard/my_extensions.hpp"
#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/time.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
int roundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

int LeaderBoardScript::PlayerScore() { return ZelPlayerData::totalCoinsEverCollected(); }

// Takes the longer of two logarithmic times. For 8 places and 100 points these are ln 9 = 2.20 and
// 0.7 * (ln 101 - 1) = 2.53, so the climb lasts 2.53 seconds. With nothing gained the result is 0
// and Count_CR skips its loop.
float LeaderBoardScript::Duration(int placeSteps, int from, int to) {
  const float gain = to < from ? 1.0f : static_cast<float>(to - from) + 1.0f;
  const float byPlaces = std::log(static_cast<float>(placeSteps) + 1.0f);
  const float byScore = 0.7f * (std::log(gain) - 1.0f);
  return std::min(9.0f, std::max(byPlaces, byScore));
}

void LeaderBoardScript::ClearRows() {
  for (auto& row : list)
    if (LeaderboardCell* c = row.get()) engine().destroy(&c->object());
  list.clear();
}

void LeaderBoardScript::ShowNoConnection() {
  if (SceneObject* n = noConnection.get()) n->setActive(true);
  if (LeaderboardCell* c = myCell.get()) c->object().setActive(false);
}

void LeaderBoardScript::Show(int newFromScore, int newToScore) {
  fromScore = newFromScore;
  toScore = newToScore;
  if (SceneObject* c = container.get()) c->setActive(true);
  ClearRows();
  if (!Device::networkReachable()) return ShowNoConnection();
  if (SceneObject* n = noConnection.get()) n->setActive(false);
  if (LeaderboardCell* c = myCell.get()) c->object().setActive(true);

  LeaderboardDB::LeaderboardData data;
  try {
    data = LeaderboardDB::GetLeaderboard(fromScore, toScore);
  } catch (const Failure& e) {
    // A database failure is logged and leaves the list empty, so the check below shows the
    // no-connection state.
    Log::warning(std::string("Leaderboard: ") + e.what());
  }
  if (data.playerList.empty()) return ShowNoConnection();

  // A player below every listed player ranks just after the last of them.
  const int size = static_cast<int>(data.playerList.size());
  // The player takes over the place of the row standing at the index. With 11 rows, the last at
  // place 40, index 11 gives 40 + 11 - 11 + 1 = 41.
  auto rankAt = [&](int index) {
    if (index < size) return data.playerList[static_cast<std::size_t>(std::max(index, 0))].place;
    return data.playerList.back().place + index - size + 1;
  };
  fromRank = rankAt(data.fromIndex);
  toRank = rankAt(data.toIndex);
  steps = fromRank - toRank;
  // With 11 rows, fromIndex 8 leaves 3 rows below the player and fromIndex 10 leaves 1. The rows
  // read this in Init, so it must be set before they are made.
  rowsBelow = std::clamp(size - data.fromIndex, 0, 3);

  if (LeaderboardCell* mine = myCell.get()) {
    mine->setRanking(fromRank);
    if (TextLabel* l = mine->scoreLabel.get()) l->setText(MyExtensions::ToScore(fromScore));
  }
  // Undoes the scroll that an earlier Count or Stop left on the parent.
  if (UiRect* p = parent.get()) p->setAnchoredPosition({0, 0});
  // The list is best first, so the top row gets the highest index and the last row gets 1.
  int k = size;
  for (const LeaderboardDB::Player& player : data.playerList) {
    SceneObject* row = Resources::instantiate(prefab, parent ? &parent->transform() : &object().transform());
    LeaderboardCell* cell = row ? row->getComponent<LeaderboardCell>() : nullptr;
    if (!cell) throw Failure("Leaderboard row template '{0}' is missing", prefab);
    cell->Init(k--, player, this);
    list.emplace_back(cell);
  }
}

// Starting again stops a count in progress; its callback has been replaced by then and is not
// called.
void LeaderBoardScript::Count(std::function<void()> done) {
  doneAction = std::move(done);
  if (countCR) stopRoutine(countCR);
  countCR = startRoutine(Count_CR());
}

Routine LeaderBoardScript::Count_CR() {
  const float duration = Duration(steps, fromScore, toScore);
  float elapsed = 0;
  // One place is one row height, so a climb of 5 places ends at y = -28 * 5 = -140.
  const float start = 0, end = -LeaderboardCell::kRowHeight * static_cast<float>(steps);
  co_await WaitSeconds{0.05f};
  const int lastRank = fromRank;
  while (elapsed < duration) {
    if (UiRect* p = parent.get()) p->setAnchoredPosition({0, ZelLerp::EaseInOutCubic(start, end, elapsed, duration)});
    co_await WaitEndOfFrame{};
    elapsed += Time::unscaledDeltaTime();
    if (LeaderboardCell* mine = myCell.get()) {
      const float score = ZelLerp::EaseInOutCubic(static_cast<float>(fromScore), static_cast<float>(toScore), elapsed, duration);
      if (TextLabel* l = mine->scoreLabel.get()) l->setText(MyExtensions::ToScore(roundHalfEven(score)));
      mine->setRanking(roundHalfEven(ZelLerp::EaseInOutCubic(static_cast<float>(lastRank), static_cast<float>(toRank), elapsed, duration)));
    }
  }
  // The loop last set the scroll before the end, and its last score and rank may come from a time
  // past the duration, so the exact final values are written here.
  if (UiRect* p = parent.get()) p->setAnchoredPosition({0, end});
  if (LeaderboardCell* mine = myCell.get()) {
    mine->setRanking(toRank);
    if (TextLabel* l = mine->scoreLabel.get()) l->setText(MyExtensions::ToScore(toScore));
  }
  if (WidgetAnimator* a = cellAnim.get()) a->setTrigger("Bounce");
  if (fromRank != toRank && starParty) starParty();
  co_await WaitSeconds{0.1f};
  if (Preferences::getString("username").empty() && PlayerScore() > 10)
    if (WidgetAnimator* a = editButton.get()) a->setTrigger("Alert");
  co_await WaitSeconds{1.0f};
  // Cleared before the callback, so that a Stop made from it does not try to stop the routine that
  // is running it.
  countCR = 0;
  if (doneAction) doneAction();
}

void LeaderBoardScript::Stop() {
  if (countCR) {
    stopRoutine(countCR);
    countCR = 0;
  }
  // Jumps to where the scroll would have ended, without calling doneAction.
  if (UiRect* p = parent.get()) p->setAnchoredPosition({0, -LeaderboardCell::kRowHeight * static_cast<float>(steps)});
}

void LeaderBoardScript::Hide() {
  if (WidgetAnimator* a = editButton.get(); a && a->object().activeInHierarchy()) a->setTrigger("Idle");
  ClearRows();
  if (SceneObject* c = container.get()) c->setActive(false);
  Stop();
}

void LeaderBoardScript::onDestroy() {
  if (countCR) stopRoutine(countCR);
  countCR = 0;
}

}  // namespace Kelvaro::Roadvex
