/*
 * Compile-time tuning values for the game code, plus one lookup that tests a level name against a
 * list.
 */
#pragma once
// Game-wide constants. Plain settings, never changed at run time.
#include <array>
#include <string_view>

namespace Kelvaro::Roadvex {

struct ZelGameGlobals {
  static constexpr float maxLives = 3.0f;
  static constexpr float levelTimer = 60.0f;  // seconds
  static constexpr int coinsPerLevelCompleted = 400;
  static constexpr int coinsPerLevelFailed = 100;
  static constexpr int coinsPerSecondRemaining = 10;
  static constexpr float takeDownViewDuration = 4.0f;  // seconds
  static constexpr float steeringSensitivity = 2.0f;
  // The declared size must follow the list: a surplus name does not compile, while a missing one
  // leaves an empty entry at the end.
  static constexpr std::array<std::string_view, 10> allLevels = {
      "Level1", "Level2", "Level3", "Level4", "Level5", "Level6", "Level7", "Level8", "Level9", "Level10"};
  static constexpr std::array<std::string_view, 1> blackListedLevels = {"Level1"};
  static constexpr bool creativesManagerOn = false;
  static constexpr bool showFPS = false;
  static constexpr float successRatioIncreaseOnWin = 0.13f;
  static constexpr float successRatioDecreaseOnFail = 0.14f;
  static constexpr bool debugCar = false;
  static constexpr float nonPlayerCarSpeedMultiplier = 0.1f;

  static bool isBlackListed(std::string_view levelName) {
    // Whole names are compared, case included, so "Level1" matches but "Level10" and "level1" do
    // not.
    for (auto name : blackListedLevels)
      if (name == levelName) return true;
    return false;
  }
};

}  // namespace Kelvaro::Roadvex
