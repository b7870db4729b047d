/*
 * Turns each lives notification into fill targets for the hearts by comparing the new count with
 * the one kept from the previous notification. The hearts then animate themselves. With a maximum
 * of one life or less, it neither subscribes nor touches the hearts.
 */
#include "presentation/health_script.hpp"

#include <cmath>

#include "data/zel_player_data.hpp"
#include "game/zel_game_globals.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
Delegate<void()> changeDelegate(HealthScript* self) { return Delegate<void()>::bind<&HealthScript::ChangeLives>(self); }
constexpr float kMaxLives = ZelGameGlobals::maxLives;
}  // namespace

void HealthScript::onEnable() {
  if (kMaxLives > 1) ZelPlayerData::ChangeLives += changeDelegate(this);
}

void HealthScript::onDisable() {
  if (kMaxLives > 1) ZelPlayerData::ChangeLives -= changeDelegate(this);
}

void HealthScript::onStart() {
  if (!(kMaxLives > 1)) return;
  // Heart i stays on while i is below the maximum: a maximum of 3 keeps hearts 0 to 2 and switches
  // off the rest.
  for (std::size_t i = 0; i < hearts.size(); ++i)
    if (HeartScript* h = hearts[i].get()) h->object().setActive(kMaxLives > static_cast<float>(i));
}

void HealthScript::ChangeLives() {
  const float now = ZelPlayerData::lives();
  const float old = lives;
  const int count = static_cast<int>(kMaxLives);
  for (int i = 0; i < count && i < static_cast<int>(hearts.size()); ++i) {
    HeartScript* h = hearts[static_cast<std::size_t>(i)].get();
    if (!h) continue;
    const float top = static_cast<float>(i + 1);
    if (old < now && old < top) h->Change(1);
    // On a loss, the heart holding the new count keeps its fraction and those above it empty.
    // Going from 3 to 1.5 gives heart 1 a fill of 0.5 and heart 2 a fill of 0, while heart 0 is
    // left alone.
    if (old > now && now < top) h->Change(i == static_cast<int>(std::floor(now)) ? now - std::floor(now) : 0.0f);
  }
  lives = now;
}

}  // namespace Kelvaro::Roadvex
