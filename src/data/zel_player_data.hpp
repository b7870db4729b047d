#pragma once
// The player's progress and counters, process-wide. Values mirrored from the preferences are loaded
// by Init (the game manager calls it at start-up); the progress record is read from its save file
// once, kept in memory and written whenever it changes; the per-level counters live in memory.
//
// Properties are getter/setter pairs: `coins()` / `setCoins(v)`, `level()` / `setLevel(v)`, ...
#include <cstdint>
#include <filesystem>
#include <optional>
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

  // The progress record, read from its file on first use (creating the file when missing). A file
  // that cannot be read as a record (not JSON, a level below 1, over kMaxProgressFileBytes) is moved
  // aside as "PlayerProgress.json.corrupt-<timestamp>" and replaced by a new record. Negative coins
  // read as 0.
  static SaveData::PlayerProgress PlayerProgress();
  // Keeps the record and saves it, at once or when the open SaveBatch closes.
  static void setPlayerProgress(const SaveData::PlayerProgress& progress);

  // While a batch is open, changes of the progress record stay in memory; closing the outermost
  // batch writes them as one atomic replacement of the file, so one player action (a purchase, a
  // level end) never reaches disk half done. The game loop opens one around every frame.
  class SaveBatch {
   public:
    SaveBatch();
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
  };
  // Writes a pending change of the record. A failed write is reported through SaveStatus, kept
  // pending and tried again at most once a second.
  static void SaveProgress();
  // Forgets the record held in memory (saving a pending change first); the next use reads the file.
  static void ReloadProgress();
  static constexpr std::uintmax_t kMaxProgressFileBytes = 1024 * 1024;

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
  // The record in `file`; nothing when there is no file or it was moved aside as unreadable.
  static std::optional<SaveData::PlayerProgress> loadProgress(const std::filesystem::path& file);

  static inline std::string _username;
  static inline float _lives = 0.0f;
  static inline std::int32_t _collectedCoins = 0;
  static inline std::int32_t _totalCoinsEverCollected = 0;
  static inline float _successRatio = 0.5f;
};

}  // namespace Kelvaro::Roadvex
