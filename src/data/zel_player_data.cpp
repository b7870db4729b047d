/*
 * Keeps the progress record in one in-memory cache and the other counters in static members, some
 * of which are also written to the preferences. Setters for level and coins take a copy from
 * PlayerProgress, edit it and hand it to setPlayerProgress, which marks the cache dirty and saves
 * unless a SaveBatch is open. The level methods build on these setters. Init must run before the
 * mirrored values are used, and LevelStart before RestartLevel, which compares against its start
 * time.
 */
#include "data/zel_player_data.hpp"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>

#include "data/preference_keys.hpp"
#include "data/save_helper.hpp"
#include "game/zel_game_globals.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/log.hpp"
#include "platform/core/math.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/save_status.hpp"
#include "platform/core/time.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;
using roadvex::platform::Log;
using roadvex::platform::Preferences;
using roadvex::platform::fmath::saturate32;
using roadvex::platform::SaveStatus;
using roadvex::platform::Time;
using Keys = PreferenceKeys;

namespace {

// 32-bit two's-complement addition (wraps instead of overflowing) for the counters that no one reads
// as an amount.
std::int32_t add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The record held in memory, for the data folder it was read from.
struct ProgressCache {
  std::filesystem::path file;
  std::optional<SaveData::PlayerProgress> record;
  bool dirty = false;
  // Number of open SaveBatch objects. It has to survive each replacement of the cache, or their
  // destructors would count below zero.
  int batchDepth = 0;
  std::uint64_t folderGeneration = 0;  // the data folder's generation `file` was built in
};
ProgressCache& cache() {
  static ProgressCache c;
  return c;
}

std::string utcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Moves an unreadable progress file aside so that play can go on with a new record.
void quarantine(const std::filesystem::path& path, const std::string& reason) {
  namespace fs = std::filesystem;
  fs::path target = path.string() + ".corrupt-" + utcStamp();
  // Files set aside within the same second get a number: the second one ends in "-2", the next in
  // "-3".
  for (int n = 2; fs::exists(target); ++n) target = path.string() + ".corrupt-" + utcStamp() + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, target, ec);
  // Throwing here keeps the caller from writing a new record over the file that could not be
  // moved.
  if (ec) throw Failure("Cannot move aside corrupt save file {0}: {1}", path.string(), ec.message());
  Log::warning("Progress file " + path.string() + " could not be read (" + reason + "); moved it to " +
               target.filename().string() + " and started a new record");
}

}  // namespace

std::string ZelPlayerData::username() { return _username.empty() ? std::string("You") : _username; }

void ZelPlayerData::setUsername(const std::string& value) {
  _username = value;
  Preferences::setString(Keys::username, value);
}

SaveData::PlayerProgress ZelPlayerData::PlayerProgress() {
  ProgressCache& c = cache();
  // Read often (prices, multipliers, every bounce): the folder's generation tells without a path
  // whether the cached record is still the one of the current folder.
  const std::uint64_t folder = roadvex::platform::DataFolder::generation();
  if (c.record && c.folderGeneration == folder) return *c.record;
  const auto file = SaveHelper::FilePath(SaveHelper::FileNames::PlayerProgress);
  // The generation changed but the path did not, so the cached record still holds and only its
  // generation is brought up to date.
  if (c.record && c.file == file) {
    c.folderGeneration = folder;
    return *c.record;
  }
  if (c.dirty) SaveProgress();  // the data folder changed under a pending change
  auto loaded = loadProgress(file);
  // When nothing was loaded the default record starts out dirty, which is what gets it written.
  // The batch depth is carried over.
  c = ProgressCache{file, loaded.value_or(SaveData::PlayerProgress{}), !loaded, c.batchDepth, folder};
  // A missing or unreadable file is replaced by the new record at once (a batch defers it).
  if (c.dirty && c.batchDepth == 0) SaveProgress();
  return *c.record;
}

std::optional<SaveData::PlayerProgress> ZelPlayerData::loadProgress(const std::filesystem::path& file) {
  using F = SaveHelper::FileNames;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxProgressFileBytes) {
    quarantine(file, "it holds " + std::to_string(size) + " bytes, more than a progress record can");
  } else {
    try {
      auto record = SaveHelper::GetSaveData<SaveData::PlayerProgress>(F::PlayerProgress);
      if (record.level >= 1) {
        record.coins = std::max(record.coins, 0);
        return record;
      }
      quarantine(file, "its level " + std::to_string(record.level) + " is below 1");
    } catch (const SaveDataError& e) {
      // Only bad content sets the file aside. A file that cannot be read throws a plain Failure,
      // which passes this handler and leaves the file in place.
      quarantine(file, e.what());
    }
  }
  return std::nullopt;
}

void ZelPlayerData::setPlayerProgress(const SaveData::PlayerProgress& progress) {
  ProgressCache& c = cache();
  const auto file = SaveHelper::FilePath(SaveHelper::FileNames::PlayerProgress);
  // A pending change belongs to the old path, so it is written there before the cache is pointed
  // at the new one.
  if (c.file != file && c.dirty) SaveProgress();
  c.file = file;
  c.folderGeneration = roadvex::platform::DataFolder::generation();
  c.record = progress;
  c.dirty = true;
  if (c.batchDepth == 0) SaveProgress();
}

void ZelPlayerData::SaveProgress() {
  ProgressCache& c = cache();
  if (!c.dirty || !c.record || !SaveStatus::mayRetry(c.file)) return;
  try {
    roadvex::platform::writeFileAtomically(c.file, SaveHelper::toJson(*c.record));
    c.dirty = false;
    SaveStatus::succeeded(c.file);
  } catch (const std::exception& e) {
    // Reported rather than rethrown, because SaveBatch's destructor calls this method and an
    // exception leaving a destructor would end the program.
    SaveStatus::failed(c.file, e.what());
  }
}

void ZelPlayerData::ReloadProgress() {
  SaveProgress();
  ProgressCache& c = cache();
  c = ProgressCache{{}, std::nullopt, false, c.batchDepth};
}

ZelPlayerData::SaveBatch::SaveBatch() { ++cache().batchDepth; }

ZelPlayerData::SaveBatch::~SaveBatch() {
  if (--cache().batchDepth == 0) SaveProgress();
}

void ZelPlayerData::setLives(float value) {
  _lives = value <= 0.0f ? 0.0f : value;
  ChangeLives.raise();
}

void ZelPlayerData::setCollectedCoins(std::int32_t value) {
  _collectedCoins = value;
  ChangeCollectedCoins.raise();
}

std::int32_t ZelPlayerData::coins() { return PlayerProgress().coins; }

void ZelPlayerData::setCoins(std::int32_t value) {
  auto progress = PlayerProgress();
  // Taken in 64 bits because the difference of two 32-bit values may not fit in 32. Going from 100
  // to 130 coins adds 30 to the total; going from 130 to 50 leaves it alone.
  const std::int64_t gained = static_cast<std::int64_t>(value) - progress.coins;
  progress.coins = value;
  setPlayerProgress(progress);
  if (gained > 0) {
    const std::int64_t total = static_cast<std::int64_t>(_totalCoinsEverCollected) + gained;
    setTotalCoinsEverCollected(static_cast<std::int32_t>(
        std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max())));
  }
  ChangeCoins.raise();
}

void ZelPlayerData::setTotalCoinsEverCollected(std::int32_t value) {
  _totalCoinsEverCollected = value;
  Preferences::setInt(Keys::totalCoins, value);
}

std::int32_t ZelPlayerData::level() { return PlayerProgress().level; }

void ZelPlayerData::setLevel(std::int32_t value) {
  auto progress = PlayerProgress();
  progress.level = value < 1 ? 1 : value;
  setPlayerProgress(progress);
}

std::int32_t ZelPlayerData::levelIndex() {
  const std::int32_t index = static_cast<std::int32_t>(static_cast<std::int64_t>(level()) - 1);
  if (index < 0) throw Failure("LevelIndex ({0}) is negative!", index);
  return index;
}

void ZelPlayerData::setSuccessRatio(float value) {
  _successRatio = value;
  Preferences::setFloat(Keys::successRatio, value);
}

void ZelPlayerData::Init() {
  score = Preferences::getInt(Keys::score, 0);
  _totalCoinsEverCollected = Preferences::getInt(Keys::totalCoins, 0);
  _username = Preferences::getString(Keys::username, "");
  _successRatio = Preferences::getFloat(Keys::successRatio, 0.5f);
  // A high ratio is lowered at start-up and stored, so it can shrink again at the next one: 1.0
  // becomes 0.85, then 0.7225, and then stays.
  if (_successRatio > 0.8f) setSuccessRatio(_successRatio * 0.85f);
  if (ZelGameGlobals::creativesManagerOn) {
    auto progress = PlayerProgress();
    // Set on the record directly rather than through setCoins, so the total does not grow and
    // ChangeCoins is not raised.
    progress.coins = 300000;
    setPlayerProgress(progress);
  }
}

void ZelPlayerData::LevelStart() {
  setCollectedCoins(0);
  setLives(ZelGameGlobals::maxLives);
  if (level() == 1) setSuccessRatio(0.5f);
  levelStartTime = Time::time();
}

void ZelPlayerData::LevelUp() {
  // Level and coins are stored by two setter calls; the batch joins them into one write.
  SaveBatch oneSave;
  setLevel(saturate32(static_cast<std::int64_t>(level()) + 1));
  levelRetries = 0;
  setCoins(saturate32(static_cast<std::int64_t>(coins()) + _collectedCoins));
}

void ZelPlayerData::LevelWon() {
  score = add32(score, 1);
  Preferences::setInt(Keys::score, score);
  const float w = ZelGameGlobals::successRatioIncreaseOnWin;
  // Moves the ratio the fraction w of the way towards 1: with w = 0.25, a ratio of 0.5 becomes
  // 0.625. LevelFailed shrinks it towards 0 in the same way.
  setSuccessRatio(w + (1.0f - w) * _successRatio);
  levelRetries = 0;
}

void ZelPlayerData::LevelFailed() {
  setSuccessRatio((1.0f - ZelGameGlobals::successRatioDecreaseOnFail) * _successRatio);
  levelRetries = add32(levelRetries, 1);
}

void ZelPlayerData::RestartLevel() {
  const std::int32_t current = level();
  // Repeated restarts of one level lower the ratio once, for example from 0.5 to 0.46. The
  // remembered level starts at 0, so the first restart after launch counts.
  if (current != lastRestartLevel) {
    setSuccessRatio(_successRatio * 0.92f);
    lastRestartLevel = current;
  }
  if (Time::time() > levelStartTime + 10.0f) levelRetries = add32(levelRetries, 1);
}

void ZelPlayerData::LevelLocked() {
  score = add32(score, -1);
  Preferences::setInt(Keys::score, score);
}

void ZelPlayerData::ResetLevel() { setCollectedCoins(0); }

void ZelPlayerData::ResetScoreAndClearPrefs() {
  // The preferences file holds only the game's own keys, so clearing it clears the catalogue.
  Preferences::deleteAll();
  // Clearing the preferences does not touch the static members, so Init reloads them with the
  // defaults. The level is kept, since it lives in the save file.
  Init();
}

std::int32_t ZelPlayerData::GetSceneIndexForCurrentLevel() {
  const std::int32_t i = levelIndex();
  // Levels 1 to 5 have indexes 0 to 4 and give scene 2, levels 6 to 10 give 3, levels 11 to 15
  // give 4, and level 16 is back at 2.
  return 2 + ((i / 5) % 3);
}

}  // namespace Kelvaro::Roadvex
