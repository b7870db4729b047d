#pragma once
// A connection to one SQLite file, opened read-write (the file is created when missing), and the
// few operations the game needs: run a statement, run a query mapped to records, insert many
// records, and query a table with a filter. Values from outside always travel as bound parameters;
// the statement text is the caller's own. Errors throw Failure with SQLite's message.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/db_value.hpp"
#include "platform/db/row_mapper.hpp"

namespace roadvex::platform {

struct DbResult {
  std::vector<std::string> columns;
  std::vector<std::vector<DbValue>> rows;
};

class DbConnection {
 public:
  explicit DbConnection(const std::filesystem::path& file);
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Runs a statement that returns no rows; the number of rows it changed.
  int execute(const std::string& sql, const std::vector<DbValue>& parameters = {});
  DbResult query(const std::string& sql, const std::vector<DbValue>& parameters = {});

  template <class T>
  std::vector<T> query(const RowMapper<T>& mapper, const std::string& sql, const std::vector<DbValue>& parameters = {}) {
    DbResult r = query(sql, parameters);
    std::vector<T> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) out.push_back(mapper.map(r.columns, row));
    return out;
  }

  // The rows of `table` whose `column` equals `value` (a bound parameter).
  template <class T>
  std::vector<T> queryTable(const RowMapper<T>& mapper, const std::string& table, const std::string& column,
                            const DbValue& value) {
    return query(mapper, "SELECT * FROM " + quoteName(table) + " WHERE " + quoteName(column) + " = ?", {value});
  }

  // Inserts every row (values in the order of `columns`) in one transaction: all or none.
  void insertMany(const std::string& table, const std::vector<std::string>& columns,
                  const std::vector<std::vector<DbValue>>& rows);

  bool hasTable(const std::string& table);
  // SQLite's quick check of the file's structure: true when it reports "ok".
  bool quickCheck();

  // A table or column name as a quoted SQL identifier.
  static std::string quoteName(const std::string& name);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::filesystem::path file_;
};

}  // namespace roadvex::platform
