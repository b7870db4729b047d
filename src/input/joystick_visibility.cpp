/*
 * Feeds two inputs, the game state and a stored preference, into one active flag on the area. A
 * change to either ends in refresh, which combines them again.
 */
#include "input/joystick_visibility.hpp"

#include "game/zel_game_manager.hpp"
#include "platform/core/preferences.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
Delegate<void(GameState)> stateDelegate(JoystickVisibility* self) {
  return Delegate<void(GameState)>::bind<&JoystickVisibility::GameStateChanged>(self);
}
}  // namespace

// Any stored value other than 1 counts as off.
bool JoystickVisibility::Shown() { return Preferences::getInt(kPreferenceKey, 1) == 1; }

void JoystickVisibility::SetShown(bool shown) {
  Preferences::setInt(kPreferenceKey, shown ? 1 : 0);
  Preferences::flush();
  // The preference is stored before this loop because refresh reads it back; without an engine
  // only the storing happens.
  if (Engine::exists())
    for (JoystickVisibility* v : Engine::current().findComponents<JoystickVisibility>(true)) v->refresh();
}

void JoystickVisibility::onCreate() {
  ZelGameManager::OnGameStateChanged += stateDelegate(this);
  // playing_ starts false, so the area is hidden until a Playing state arrives.
  refresh();
}

void JoystickVisibility::onDestroy() { ZelGameManager::OnGameStateChanged -= stateDelegate(this); }

void JoystickVisibility::GameStateChanged(GameState state) {
  playing_ = state == GameState::Playing;
  refresh();
}

void JoystickVisibility::refresh() {
  if (SceneObject* a = area.get()) a->setActive(playing_ && Shown());
}

}  // namespace Kelvaro::Roadvex
