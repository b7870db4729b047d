#pragma once
// A packaged SQLite file, its writable copy in the persistent data folder and the open connection
// on that copy.
#include <memory>
#include <string>

#include "platform/db/db_connection.hpp"

namespace Kelvaro::Roadvex {

class DBInfo {
 public:
  // The copy is named `persistentName`, or `filename` when that is empty.
  explicit DBInfo(std::string filename, const std::string& persistentName = "");

  std::unique_ptr<roadvex::platform::DbConnection> connection;
  std::string streamingPath;   // the packaged file
  std::string persistentPath;  // the writable copy
  bool isNew = false;          // this run copied the file
  std::string filename;

  // Copies the packaged file unless a copy exists (deleting it first when `replaceExisting`).
  // A package that cannot be read leaves no copy; write errors are logged and swallowed.
  void CopyToPersistent(bool replaceExisting);
  // Opens the copy read-write (created when missing). A copy that fails SQLite's quick check or
  // lacks `requiredTable` is replaced from the package first, when the package can be read.
  void Open(const std::string& requiredTable);
  // Runs a statement without result rows; any error is swallowed.
  void ExecuteNonQuery(const std::string& query);
  static void ExecuteNonQuery(roadvex::platform::DbConnection* connection, const std::string& query);
};

}  // namespace Kelvaro::Roadvex
