#pragma once
// A bot that plays through the real primary pointer and the real buttons: it presses the start
// button, steers by holding the pointer down and dragging sideways (toward the enemy, around
// traffic, back from the road's edge), and after a level ends presses the next-level or retry
// button. With a level count it asks to end the run once that many levels have ended.
#include <optional>
#include <string>

#include "app/input_script.hpp"
#include "game/game_state.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {
class Engine;
}

namespace roadvex::app {

class AutoplayBot {
 public:
  AutoplayBot(platform::Engine& engine, ScriptActions& actions, std::optional<int> levels);
  ~AutoplayBot();
  AutoplayBot(const AutoplayBot&) = delete;
  AutoplayBot& operator=(const AutoplayBot&) = delete;

  // Once at the start of every frame.
  void update();
  int levelsEnded() const { return levelsEnded_; }

 private:
  void levelEnded(bool completed);
  void pressButton(const std::string& name);
  void steer();
  void releasePointer();

  platform::Engine& engine_;
  ScriptActions& actions_;
  std::optional<int> levels_;
  int levelsEnded_ = 0;
  double stateSince_ = 0;
  Kelvaro::Roadvex::GameState lastState_ = Kelvaro::Roadvex::GameState::None;
  bool pointerHeld_ = false;
  bool releaseNextFrame_ = false;
  platform::Vec2 pressPoint_{};
  float smoothedAmount_ = 0;
  int midlineHint_ = 0;
};

}  // namespace roadvex::app
