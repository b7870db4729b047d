/*
 * Maintains a writable copy of a packaged database and the connection on it. Open probes the copy,
 * has CopyToPersistent replace it if it is unusable, and then connects. Failures on the way are
 * logged instead of thrown, so connection can be null after Open.
 */
#include "leaderboard/db_info.hpp"

#include <filesystem>
#include <system_error>

#include "platform/core/atomic_file.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/db/package_files.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// A Failure during the checks counts as unusable, so callers get a plain yes or no.
bool usable(DbConnection& c, const std::string& table) {
  try {
    return c.quickCheck() && c.hasTable(table);
  } catch (const Failure&) {
    return false;
  }
}
}  // namespace

DBInfo::DBInfo(std::string file, const std::string& persistentName) : filename(std::move(file)) {
  // file has been moved from by now; only the filename member holds the name.
  streamingPath = PackageFiles::path(filename).string();
  persistentPath = (DataFolder::path() / (persistentName.empty() ? filename : persistentName)).string();
}

void DBInfo::CopyToPersistent(bool replaceExisting) {
  std::error_code ec;
  if (replaceExisting && std::filesystem::exists(persistentPath, ec)) std::filesystem::remove(persistentPath, ec);
  // Also stops here when the removal above failed, which keeps the old copy.
  if (std::filesystem::exists(persistentPath, ec)) return;
  isNew = true;
  auto bytes = readWholeFile(streamingPath);
  // An empty package counts as unreadable, so no zero-length copy is written.
  if (!bytes || bytes->empty()) {
    Log::warning("Packaged database " + filename + " is missing or unreadable (" + streamingPath + ")");
    return;
  }
  try {
    writeFileAtomically(persistentPath, *bytes);
  } catch (const Failure& e) {
    Log::warning(e.what());
  }
}

void DBInfo::Open(const std::string& requiredTable) {
  // Closes an earlier connection first, since the file under it may be deleted below.
  connection.reset();
  std::error_code ec;
  if (std::filesystem::exists(persistentPath, ec)) {
    bool broken = false;
    try {
      // The probe lives only in this block, so it is closed before the copy is replaced.
      DbConnection probe(persistentPath);
      broken = !usable(probe, requiredTable);
    } catch (const Failure&) {
      broken = true;
    }
    if (broken) {
      auto package = readWholeFile(streamingPath);
      // Reading the package first ensures that a damaged copy is deleted only when there is
      // something to replace it with.
      if (package && !package->empty()) {
        Log::warning(filename + ": the copy in the data folder is damaged or incomplete; replacing it from the package");
        CopyToPersistent(true);
      } else {
        Log::warning(filename + ": the copy in the data folder is damaged or incomplete and the package (" + streamingPath +
                     ") cannot be read; going on without it");
      }
    }
  }
  try {
    connection = std::make_unique<DbConnection>(persistentPath);
  } catch (const Failure& e) {
    Log::error(e.what());
  }
}

void DBInfo::ExecuteNonQuery(const std::string& query) { ExecuteNonQuery(connection.get(), query); }

void DBInfo::ExecuteNonQuery(DbConnection* c, const std::string& query) {
  // After a failed Open the connection is null, and statements are then skipped silently.
  if (!c) return;
  try {
    c->execute(query);
  } catch (const Failure&) {
  }
}

}  // namespace Kelvaro::Roadvex
