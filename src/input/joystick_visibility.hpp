#pragma once
// Shows the joystick's touch area only while a level is played and the player has not switched
// the joystick off on the settings screen ("joystickOn", default on).
#include "game/game_state.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {

class JoystickVisibility : public roadvex::platform::Component {
 public:
  static constexpr const char* kPreferenceKey = "joystickOn";
  roadvex::platform::Ref<roadvex::platform::SceneObject> area;

  static bool Shown();
  static void SetShown(bool shown);
  void GameStateChanged(GameState state);

 protected:
  void onCreate() override;
  void onDestroy() override;

 private:
  bool playing_ = false;
  void refresh();
};

}  // namespace Kelvaro::Roadvex
