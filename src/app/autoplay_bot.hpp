#pragma once
// A bot that plays through the real primary pointer and the real buttons: on the start screen it
// buys whichever upgrade it can afford (speed and damage in turn) and presses the start button; in
// play it steers by holding the pointer down and dragging sideways (toward the enemy, around
// traffic, back from the road's edge); after a level ends it presses the next-level or retry button.
// With a level count it asks to end the run once that many levels have ended.
//
// Two drivers: the default one holds the pointer down all level and corrects every frame; the human
// one (AutoplayDriver::Human) sees the road 0.25 s late, drags no faster than 1,500 px/s and lifts
// its finger between corrections.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.hpp"
#include "game/game_state.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {
class Engine;
}

namespace Kelvaro::Roadvex {
class Car;
}

namespace roadvex::app {

enum class AutoplayDriver { Default, Human };

// What the bot sees of the road in one frame, across the road at the player's car (metres,
// positive to the right of the road's direction).
struct RoadView {
  float lateral = 0;       // the player's car from the midline
  float lateralSpeed = 0;  // its speed across the road
  float target = 0;        // where it wants to be: in line with the enemy, clear of traffic
};

class AutoplayBot {
 public:
  AutoplayBot(platform::Engine& engine, ScriptActions& actions, std::optional<int> levels,
              AutoplayDriver driver = AutoplayDriver::Default);
  ~AutoplayBot();
  AutoplayBot(const AutoplayBot&) = delete;
  AutoplayBot& operator=(const AutoplayBot&) = delete;

  // Once at the start of every frame.
  void update();
  int levelsEnded() const { return levelsEnded_; }

 private:
  void levelEnded(bool completed);
  void pressButton(const std::string& name);
  bool buyUpgrade();
  std::optional<RoadView> look();
  void steer(const RoadView& view);
  void steerLikeAPerson(double now);
  void releasePointer();

  platform::Engine& engine_;
  ScriptActions& actions_;
  std::optional<int> levels_;
  AutoplayDriver driver_;
  int levelsEnded_ = 0;
  double stateSince_ = 0;
  Kelvaro::Roadvex::GameState lastState_ = Kelvaro::Roadvex::GameState::None;
  bool pointerHeld_ = false;
  bool releaseNextFrame_ = false;
  platform::Vec2 pressPoint_{};
  float smoothedAmount_ = 0;
  int midlineHint_ = 0;
  std::vector<Kelvaro::Roadvex::Car*> traffic_;  // look()'s working list, kept for its storage
  // Human driver: what it saw, oldest first, with the real time it saw it; where its finger is.
  std::deque<std::pair<double, RoadView>> seen_;
  double lastFrame_ = 0;
  double handChangedAt_ = 0;
  double settledSince_ = -1;
  float fingerX_ = 0;
};

}  // namespace roadvex::app
