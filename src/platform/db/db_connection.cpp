/*
 * Runs SQL on one SQLite file through SQLiteCpp, which Impl keeps out of the header. A call
 * prepares a statement, binds its parameters by position and steps it; a query also copies its
 * rows out as DbValues, so the result outlives the statement. Database work goes through guarded,
 * which turns the library's exceptions into Failure; hasTable and quickCheck get this by building
 * on query.
 */
#include "platform/db/db_connection.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "platform/core/failure.hpp"

namespace roadvex::platform {

struct DbConnection::Impl {
  explicit Impl(const std::filesystem::path& file)
      : db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {}
  SQLite::Database db;
};

namespace {

// SQLite numbers parameters from 1, so parameters[0] goes to index 1. The last branch is the
// nullptr alternative and binds NULL.
void bindAll(SQLite::Statement& s, const std::vector<DbValue>& parameters) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const DbValue& v = parameters[i];
    if (const auto* n = std::get_if<std::int64_t>(&v)) s.bind(index, static_cast<int64_t>(*n));
    else if (const auto* d = std::get_if<double>(&v)) s.bind(index, *d);
    else if (const auto* t = std::get_if<std::string>(&v)) s.bind(index, *t);
    else s.bind(index);
  }
}

DbValue columnValue(const SQLite::Column& c) {
  switch (c.getType()) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(c.getInt64());
    case SQLITE_FLOAT: return c.getDouble();
    case SQLITE_NULL: return nullptr;
    // Blobs land here along with text: their bytes come back as a string.
    default: return c.getString();
  }
}

template <class Fn>
auto guarded(const std::filesystem::path& file, Fn fn) {
  try {
    return fn();
  } catch (const SQLite::Exception& e) {
    // Names the file without its folder. A Failure thrown inside fn is not an SQLite::Exception
    // and passes through unchanged.
    throw Failure("{0}: {1}", file.filename().string(), e.what());
  }
}

}  // namespace

DbConnection::DbConnection(const std::filesystem::path& file) : file_(file) {
  impl_ = guarded(file, [&] { return std::make_unique<Impl>(file); });
}

DbConnection::~DbConnection() = default;

int DbConnection::execute(const std::string& sql, const std::vector<DbValue>& parameters) {
  return guarded(file_, [&] {
    SQLite::Statement s(impl_->db, sql);
    bindAll(s, parameters);
    // Stepped rather than exec()ed so that statements that answer a row (PRAGMA) run too.
    while (s.executeStep()) {
    }
    return impl_->db.getChanges();
  });
}

DbResult DbConnection::query(const std::string& sql, const std::vector<DbValue>& parameters) {
  return guarded(file_, [&] {
    SQLite::Statement s(impl_->db, sql);
    bindAll(s, parameters);
    DbResult r;
    const int n = s.getColumnCount();
    // Read before the first step, so a result with no rows still carries its column names.
    for (int i = 0; i < n; ++i) r.columns.emplace_back(s.getColumnName(i));
    while (s.executeStep()) {
      std::vector<DbValue> row;
      row.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) row.push_back(columnValue(s.getColumn(i)));
      r.rows.push_back(std::move(row));
    }
    return r;
  });
}

void DbConnection::insertMany(const std::string& table, const std::vector<std::string>& columns,
                              const std::vector<std::vector<DbValue>>& rows) {
  std::string names, marks;
  for (const std::string& c : columns) {
    names += (names.empty() ? "" : ",") + quoteName(c);
    marks += marks.empty() ? "?" : ",?";
  }
  const std::string sql = "INSERT INTO " + quoteName(table) + " (" + names + ") VALUES (" + marks + ")";
  guarded(file_, [&] {
    // Rolls back in its destructor unless commit was reached, so a throw at a later row also
    // undoes the rows before it.
    SQLite::Transaction transaction(impl_->db);
    SQLite::Statement s(impl_->db, sql);
    for (const auto& row : rows) {
      // Bindings survive reset, so a short row would silently reuse values of the row before it.
      if (row.size() != columns.size())
        throw Failure("{0}: a row of {1} values for {2} columns", file_.filename().string(), row.size(), columns.size());
      bindAll(s, row);
      s.exec();
      s.reset();
    }
    transaction.commit();
    return 0;
  });
}

bool DbConnection::hasTable(const std::string& table) {
  return !query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).rows.empty();
}

bool DbConnection::quickCheck() {
  try {
    DbResult r = query("PRAGMA quick_check");
    // A damaged file answers with other text or several rows; one that SQLite cannot read throws
    // and counts as false too.
    return r.rows.size() == 1 && dbText(r.rows[0][0]) == "ok";
  } catch (const Failure&) {
    return false;
  }
}

std::string DbConnection::quoteName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
    // "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool sameColumnName(const std::string& a, const std::string& b) {
  // Sizes are compared first because std::equal reads b for the full length of a.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace roadvex::platform
