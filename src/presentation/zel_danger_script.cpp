/*
 * Listens for life changes while enabled, provided the game allows more than one life, and answers
 * each with a fading flash. ChangeLives keeps at most one Flash routine going by tracking its id
 * in flash_.
 */
#include "presentation/zel_danger_script.hpp"

#include <algorithm>

#include "data/zel_player_data.hpp"
#include "game/zel_game_globals.hpp"
#include "game/zel_lerp.hpp"
#include "platform/core/time.hpp"
#include "presentation/color_manager.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// Adding and removing both build their delegate here, so they bind the same method and object.
Delegate<void()> changeDelegate(ZelDangerScript* self) { return Delegate<void()>::bind<&ZelDangerScript::ChangeLives>(self); }
}  // namespace

void ZelDangerScript::onEnable() {
  if (ZelGameGlobals::maxLives > 1) ZelPlayerData::ChangeLives += changeDelegate(this);
}

void ZelDangerScript::onDisable() {
  if (ZelGameGlobals::maxLives > 1) ZelPlayerData::ChangeLives -= changeDelegate(this);
}

void ZelDangerScript::ChangeLives() {
  // Without this stop, two fades would write to the same image each frame.
  if (flash_) stopRoutine(flash_);
  flash_ = isActiveAndEnabled() ? startRoutine(Flash()) : 0;
}

Routine ZelDangerScript::Flash() {
  const float startAlpha = canvasGroup ? canvasGroup->alpha : 1.0f;
  ColorManager* colors = ColorManager::instance();
  Color c = colors ? colors->dangerColor : Color{1, 0, 0, 1};
  for (float t = 0; t < flashDuration;) {
    c.a = ZelLerp::EaseOutCubic(startAlpha, 0, t / flashDuration, 1);
    if (Image* picture = danger.get()) picture->color = c;
    co_await WaitEndOfFrame{};
    // Capping t at the duration ends the loop; the write after it then sets alpha to exactly 0.
    t = std::min(flashDuration, t + Time::deltaTime());
  }
  c.a = 0;
  if (Image* picture = danger.get()) picture->color = c;
  // Marks the routine as finished, so the next ChangeLives does not try to stop it.
  flash_ = 0;
}

}  // namespace Kelvaro::Roadvex
