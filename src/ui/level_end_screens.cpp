/*
 * Fills and animates the screens shown after a level. The completed screen stores the seconds
 * reported by the timer, and its Show turns them into a reward, writes the breakdown and adds the
 * sum to the coin balance; the tap label follows a second later. The failed screen only displays
 * its reward.
 */
#include "ui/level_end_screens.hpp"

#include "data/zel_player_data.hpp"
#include "game/zel_game_globals.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/math.hpp"
#include "platform/core/text_format.hpp"
#include "ui/timer_widget.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;
using fmath::saturate32;

namespace {
// Subscribing and unsubscribing both use this, so the delegate removed matches the one added.
Delegate<void(std::int32_t)> timeLeftDelegate(LevelCompletedScreen* s) {
  return Delegate<void(std::int32_t)>::bind<&LevelCompletedScreen::UpdateTimeLeft>(s);
}
}  // namespace

void LevelCompletedScreen::onCreate() {
  ScreenScript::onCreate();
  // Subscribed from creation rather than from Show, because the time left has to be known before
  // Setup works out the reward.
  TimerWidget::OnTimeLeft += timeLeftDelegate(this);
  subscribed_ = true;
}

void LevelCompletedScreen::onDestroy() {
  if (subscribed_) TimerWidget::OnTimeLeft -= timeLeftDelegate(this);
  subscribed_ = false;
  ScreenScript::onDestroy();
}

void LevelCompletedScreen::UpdateTimeLeft(std::int32_t t) { timeLeft = t; }

void LevelCompletedScreen::Show() {
  // Hidden before the screen appears, so that the label is not seen until its delay has passed.
  if (SceneObject* tap = tapLabel.get()) tap->setActive(false);
  ScreenScript::Show();
  Setup();
  if (WidgetAnimator* a = animator.get()) a->setTrigger(LevelCompleted);
  if (showLabel_) stopRoutine(showLabel_);
  showLabel_ = startRoutine(ShowLabelLater());
}

// Each call pays again, so it should run once per completed level. With a base of 400, 10 per
// second and 12 seconds left, the time reward is 120 and the total 520.
void LevelCompletedScreen::Setup() {
  const std::int32_t base = ZelGameGlobals::coinsPerLevelCompleted;
  const std::int32_t perSecond = ZelGameGlobals::coinsPerSecondRemaining;
  // Sums saturate: a balance near the 32-bit limit stops there instead of wrapping negative.
  const std::int32_t timeReward = saturate32(static_cast<std::int64_t>(timeLeft) * perSecond);
  // Widened to 64 bits before adding, since a 32-bit sum could overflow before saturate32 sees it.
  const std::int32_t reward = saturate32(static_cast<std::int64_t>(base) + timeReward);
  if (TextLabel* l = collectedMoneyAmountLabel.get()) l->setText(formatText("{0}", base));
  if (TextLabel* l = timeMultiplierLabel.get()) l->setText(formatText("{0}", timeReward));
  if (TextLabel* l = totalRewardAmountLabel.get()) l->setText(formatText("${0}", reward));
  // The game manager levels up right after this screen shows; an open batch (the frame's) makes the
  // reward and the new level one save.
  ZelPlayerData::setCoins(saturate32(static_cast<std::int64_t>(ZelPlayerData::coins()) + reward));
}

Routine LevelCompletedScreen::ShowLabelLater() {
  co_await WaitSeconds{1.0f};
  // The routine is ending, so its id must not be stopped by a later Show.
  showLabel_ = 0;
  ShowLabel();
}

void LevelCompletedScreen::ShowLabel() {
  if (SceneObject* tap = tapLabel.get()) tap->setActive(true);
}

void LevelCompletedScreen::OnClickResetAnimation() {
  if (WidgetAnimator* a = animator.get()) a->setTrigger(Reset);
}

void LevelFailedScreen::Show() {
  ScreenScript::Show();
  if (TextLabel* l = rewardAmountLabel.get()) l->setText(formatText("{0}", ZelGameGlobals::coinsPerLevelFailed));
  if (WidgetAnimator* a = animator.get()) a->setTrigger(LevelFailed);
}

void LevelFailedScreen::OnClickResetAnimation() {
  if (WidgetAnimator* a = animator.get()) a->setTrigger(Reset);
}

}  // namespace Kelvaro::Roadvex
