/*
 * Compares the stored application version with the running one to decide whether the writable copy
 * is refreshed, then opens it, sets the language and gives the labels their lookup.
 */
#include "localization/database_manager.hpp"

#include "localization/localization_database_utility.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/device.hpp"
#include "platform/core/preferences.hpp"
#include "ui/localized_text.hpp"

namespace Kelvaro::Roadvex {
using roadvex::platform::Device;
using roadvex::platform::Preferences;

void DatabaseManager::SetupManager() {
  SingletonManager<DatabaseManager>::SetupManager();
  InitiateDatabases();
}

void DatabaseManager::InitiateDatabases() {
  const std::string running = Device::applicationVersion();
  const std::string copy = (roadvex::platform::DataFolder::path() / kPersistentFile).string();
  if (!LocalizationDB || !LocalizationDB->connection || LocalizationDB->persistentPath != copy) {
    // With no stored version the default is the running one, so the flag passed to
    // CopyToPersistent is false.
    const std::string previous = Preferences::getString("last_app_version", running);
    LocalizationDB = std::make_unique<DBInfo>(kPackagedFile, kPersistentFile);
    LocalizationDB->CopyToPersistent(previous != running);
    LocalizationDB->Open("Localization");
    LocalizationDatabaseUtility::Setup();
  }
  // Stored after the open: if copying or opening throws after an update, the old version stays and
  // the next start asks for the copy again.
  Preferences::setString("last_app_version", running);
  LocalizedValueSource = &LocalizationDatabaseUtility::GetLocalizedValue;
}

}  // namespace Kelvaro::Roadvex
