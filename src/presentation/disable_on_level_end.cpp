/*
 * Listens for the timer stop from creation to destruction rather than while enabled, so the
 * subscription outlasts the object being switched off.
 */
#include "presentation/disable_on_level_end.hpp"

#include "game/zel_game_manager.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
Delegate<void()> disableDelegate(DisableOnLevelEnd* self) {
  return Delegate<void()>::bind<&DisableOnLevelEnd::DisableObject>(self);
}
}  // namespace

void DisableOnLevelEnd::onCreate() {
  object().setActive(true);
  ZelGameManager::OnTimerStop += disableDelegate(this);
}

// The delegate is built anew from the same method and object, which is how the entry added in
// onCreate is matched.
void DisableOnLevelEnd::onDestroy() { ZelGameManager::OnTimerStop -= disableDelegate(this); }

void DisableOnLevelEnd::DisableObject() { object().setActive(false); }

}  // namespace Kelvaro::Roadvex
