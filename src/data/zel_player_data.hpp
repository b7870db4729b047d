#pragma once
// The player's progress and counters, process-wide. Values mirrored from the preferences are loaded
// by Init (the game manager calls it at start-up); the progress record lives only in its save file
// and is read and written on every access; the per-level counters live in memory.
//
// Properties are getter/setter pairs: `coins()` / `setCoins(v)`, `level()` / `setLevel(v)`, ...
#include <cstdint>
#include <string>

#include "data/save_data.hpp"
#include "platform/core/event.hpp"

namespace Kelvaro::Roadvex {

class ZelPlayerData {
 public:
  using ChangeEvent = roadvex::platform::Event<>;

  static inline ChangeEvent ChangeCoins;
  static inline ChangeEvent ChangeCollectedCoins;
  static inline ChangeEvent ChangeLives;

  static inline float levelStartTime = 0.0f;
  static inline std::int32_t lastRestartLevel = 0;
  static inline std::int32_t score = 0;
  static inline std::int32_t levelRetries = 0;

  // "You" when no name is set.
  static std::string username();
  static void setUsername(const std::string& value);

  // Reads the progress file afresh (creating it when missing). A file that cannot be parsed is
  // moved aside as "PlayerProgress.json.corrupt-<timestamp>" and replaced by a new record.
  static SaveData::PlayerProgress PlayerProgress();
  static void setPlayerProgress(const SaveData::PlayerProgress& progress);

  static float lives() { return _lives; }
  static void setLives(float value);  // never below 0; raises ChangeLives

  static std::int32_t collectedCoins() { return _collectedCoins; }
  static void setCollectedCoins(std::int32_t value);  // raises ChangeCollectedCoins

  static std::int32_t coins();
  static void setCoins(std::int32_t value);  // saves; increases add to the total; raises ChangeCoins

  static std::int32_t totalCoinsEverCollected() { return _totalCoinsEverCollected; }
  static void setTotalCoinsEverCollected(std::int32_t value);

  static std::int32_t level();
  static void setLevel(std::int32_t value);  // below 1 stores 1
  // level - 1; fails with "LevelIndex ({0}) is negative!" when that is negative.
  static std::int32_t levelIndex();

  static float successRatio() { return _successRatio; }
  static void setSuccessRatio(float value);

  static void Init();
  static void LevelStart();
  static void LevelUp();
  static void LevelWon();
  static void LevelFailed();
  static void RestartLevel();
  static void LevelLocked();
  static void ResetLevel();
  static void ResetScoreAndClearPrefs();
  // 2 + ((levelIndex / 5) mod 3): three world scenes in turn, five levels each.
  static std::int32_t GetSceneIndexForCurrentLevel();

 private:
  static inline std::string _username;
  static inline float _lives = 0.0f;
  static inline std::int32_t _collectedCoins = 0;
  static inline std::int32_t _totalCoinsEverCollected = 0;
  static inline float _successRatio = 0.5f;
};

}  // namespace Kelvaro::Roadvex
