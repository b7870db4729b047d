#pragma once
// Writes the game's events to the --trace output for as long as it exists.
#include <cstdint>
#include <string>

#include "game/game_state.hpp"

namespace roadvex::app {

class GameTrace {
 public:
  GameTrace();
  ~GameTrace();
  GameTrace(const GameTrace&) = delete;
  GameTrace& operator=(const GameTrace&) = delete;

 private:
  void stateChanged(Kelvaro::Roadvex::GameState state);
  void levelStarted();
  void levelEnded(bool completed);
  void coinsChanged();
  void sdkEvent(std::string name, float value);
  void buttonClicked(const std::string& name);
  void soundStarted(const std::string& name);
  void screenVisibility(const std::string& name, bool visible);
  void timeLeft(std::int32_t secondsLeft);

  std::int32_t secondsLeft_ = 0;
};

}  // namespace roadvex::app
