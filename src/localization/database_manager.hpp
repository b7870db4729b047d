#pragma once
// Opens the localization database at start-up: the packaged file is copied to the data folder on
// the first start and again whenever the application version changes.
#include <memory>

#include "game/singleton_manager.hpp"
#include "leaderboard/db_info.hpp"

namespace Kelvaro::Roadvex {

class DatabaseManager : public SingletonManager<DatabaseManager> {
 public:
  static constexpr const char* kPackagedFile = "LocalizationDB.db";
  static constexpr const char* kPersistentFile = "LocalizationDBPersistent.db";

  static inline std::unique_ptr<DBInfo> LocalizationDB;

  void SetupManager() override;
  // Copies when needed, opens, picks the language and hands the lookup to the interface labels.
  // Later calls in the same run keep the open database.
  static void InitiateDatabases();
};

}  // namespace Kelvaro::Roadvex
