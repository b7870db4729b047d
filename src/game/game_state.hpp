#pragma once
#include <cstdint>

namespace Kelvaro::Roadvex {

enum class GameState : std::int32_t {
  None = 0,
  MainMenu = 1,
  WaitingToStart = 2,
  Playing = 3,
  LevelCompleted = 4,
  LevelFailed = 5,
  Settings = 6,
  AdminSettings = 7,
};

// "None", "MainMenu", ...; "GameState(<n>)" for a value outside the enumeration.
const char* GameStateName(GameState state);

}  // namespace Kelvaro::Roadvex
