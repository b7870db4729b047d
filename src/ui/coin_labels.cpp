/*
 * Keeps two labels in step with the coin counts held by the player data. Each subscribes to its
 * change event on start, refreshes at once so the text is right before the first change, and
 * unsubscribes on destruction with a delegate bound the same way. The collected-coins label also
 * plays a half-second bounce.
 */
#include "ui/coin_labels.hpp"

#include <algorithm>
#include <string>

#include "data/zel_player_data.hpp"
#include "game/zel_lerp.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void CoinLabelScript::onStart() {
  ZelPlayerData::ChangeCoins += Delegate<void()>::bind<&CoinLabelScript::UpdateLabel>(this);
  subscribed_ = true;
  UpdateLabel();
}

void CoinLabelScript::onDestroy() {
  if (subscribed_) ZelPlayerData::ChangeCoins -= Delegate<void()>::bind<&CoinLabelScript::UpdateLabel>(this);
  subscribed_ = false;
}

void CoinLabelScript::UpdateLabel() {
  if (TextLabel* l = label.get()) l->setText(std::to_string(ZelPlayerData::coins()));
}

void CollectedCoinLabelScript::onStart() {
  ZelPlayerData::ChangeCollectedCoins += Delegate<void()>::bind<&CollectedCoinLabelScript::UpdateLabel>(this);
  subscribed_ = true;
  UpdateLabel();
}

void CollectedCoinLabelScript::onDestroy() {
  if (subscribed_)
    ZelPlayerData::ChangeCollectedCoins -= Delegate<void()>::bind<&CollectedCoinLabelScript::UpdateLabel>(this);
  subscribed_ = false;
}

void CollectedCoinLabelScript::UpdateLabel() {
  TextLabel* l = label.get();
  if (!l) return;
  const std::int32_t collected = ZelPlayerData::collectedCoins();
  l->setText(std::to_string(collected));
  // This method does not raise coins, so each update above that threshold starts the bounce again.
  if (collected > coins && l->object().activeInHierarchy() && isActiveAndEnabled()) {
    // Two bounces at once would both write the label's scale.
    if (bounce_) stopRoutine(bounce_);
    bounce_ = startRoutine(Bounce());
  }
}

Routine CollectedCoinLabelScript::Bounce() {
  float t = 0;
  for (;;) {
    TextLabel* l = label.get();
    if (!l) co_return;
    // Tested before the step, so the t = 1 pose gets its own frame before the scale is set to
    // exactly 1 and the id is cleared.
    if (t >= 1) {
      l->transform().setLocalScale({1, 1, 1});
      bounce_ = 0;
      co_return;
    }
    t = std::min(1.0f, t + Time::deltaTime() / 0.5f);
    const float s = ZelLerp::EaseOutBounce(1.2f, 1.0f, t, 1.0f);
    l->transform().setLocalScale({s, s, s});
    co_await WaitEndOfFrame{};
  }
}

}  // namespace Kelvaro::Roadvex
