/*
 * Exercises the SQLite wrapper on a real database file in a temporary folder: mapping rows to
 * structs, binding values, inserting many rows at once and reporting errors. The fixture creates
 * one table for each test, and rows written through insertMany or execute are read back through a
 * RowMapper or as plain rows. The last test covers reading whole package files from a configurable
 * root.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/failure.hpp"
#include "platform/db/db_connection.hpp"
#include "platform/db/package_files.hpp"
#include "support/temp_dir.hpp"

namespace {
using namespace roadvex::platform;

// The initial values differ from what NULL reads as, so a test can tell a field set from NULL
// (empty text, 0) from one never touched.
struct Record {
  int id = -1;
  std::string name = "unset";
  double weight = -1;
  int missing = 7;
};

RowMapper<Record> recordMapper() {
  RowMapper<Record> m;
  m.field("id", &Record::id).field("name", &Record::name).field("weight", &Record::weight).field("missing", &Record::missing);
  return m;
}

class DbConnectionTest : public ::testing::Test {
 protected:
  roadvex::testing::TempDir dir;
  // Has to be declared after dir, since members are initialised in order and the path comes from
  // dir.
  DbConnection db{dir / "test.db"};
  void SetUp() override { db.execute("CREATE TABLE Thing (ID INTEGER, extra TEXT, Name TEXT, weight REAL)"); }
};

// The column ID fills the field id despite its case, and the column extra, which has no field, is
// passed over.
TEST_F(DbConnectionTest, RowsFillFieldsByColumnNameWhateverTheOrderOrCase) {
  db.insertMany("Thing", {"ID", "extra", "Name", "weight"}, {{std::int64_t{3}, std::string("x"), std::string("Ann"), 1.5},
                                                            {std::int64_t{4}, nullptr, nullptr, nullptr}});
  auto rows = db.query(recordMapper(), "SELECT * FROM Thing ORDER BY ID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, 3);
  EXPECT_EQ(rows[0].name, "Ann");
  EXPECT_DOUBLE_EQ(rows[0].weight, 1.5);
  EXPECT_EQ(rows[0].missing, 7) << "a field without a column keeps its initial value";
  EXPECT_EQ(rows[1].name, "") << "NULL reads as the empty text";
  EXPECT_EQ(rows[1].weight, 0);
  // An alias names the column.
  auto counted = db.query(recordMapper(), "SELECT COUNT(*) AS id FROM Thing");
  EXPECT_EQ(counted.at(0).id, 2);
}

TEST_F(DbConnectionTest, BoundValuesAreStoredAsTheyAreAndNeverRunAsSql) {
  // Holds both kinds of quote and a statement of its own, so pasting it into SQL text would break
  // the statement or run the DROP.
  const std::string nasty = "O'Brien\"); DROP TABLE Thing; --";
  db.insertMany("Thing", {"ID", "Name"}, {{std::int64_t{1}, nasty}});
  auto rows = db.queryTable(recordMapper(), "Thing", "Name", nasty);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, nasty);
  // execute returns the number of rows changed, here the one with ID 1.
  EXPECT_EQ(db.execute("UPDATE Thing SET Name = ? WHERE ID = ?", {std::string("it's"), std::int64_t{1}}), 1);
  EXPECT_EQ(db.query(recordMapper(), "SELECT * FROM Thing").at(0).name, "it's");
  EXPECT_TRUE(db.hasTable("Thing"));
}

TEST_F(DbConnectionTest, InsertManyIsAllOrNothing) {
  db.execute("CREATE UNIQUE INDEX ThingId ON Thing (ID)");
  // The third row repeats ID 1 and breaks the unique index, so the two rows accepted before it
  // must be undone as well.
  EXPECT_THROW(db.insertMany("Thing", {"ID"}, {{std::int64_t{1}}, {std::int64_t{2}}, {std::int64_t{1}}}), Failure);
  // A row with one value for two columns is refused, not padded with NULL.
  EXPECT_THROW(db.insertMany("Thing", {"ID", "Name"}, {{std::int64_t{5}}}), Failure);
  EXPECT_TRUE(db.query("SELECT * FROM Thing").rows.empty());
}

TEST_F(DbConnectionTest, StatementErrorsThrowWithSqliteMessage) {
  try {
    db.query("SELECT * FROM Missing");
    FAIL() << "expected a failure";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos) << e.what();
  }
  // Statements that answer a row run through execute too.
  EXPECT_NO_THROW(db.execute("PRAGMA journal_mode = OFF"));
  EXPECT_TRUE(db.quickCheck());
}

// Opening succeeds, since SQLite does not read the header until a statement needs it. The query
// names sqlite_master to force that read.
TEST(DbFile, GarbageFailsTheQuickCheckAndEveryQuery) {
  roadvex::testing::TempDir dir;
  dir.write("bad.db", std::string(4096, 'x'));
  DbConnection db(dir / "bad.db");
  EXPECT_FALSE(db.quickCheck());
  EXPECT_THROW(db.query("SELECT 1 FROM sqlite_master"), Failure);
}

// Names cannot be bound as parameters, so they are quoted as SQL identifiers, where an inner quote
// is written twice: a"b becomes "a""b".
TEST(DbName, QuotingDoublesEmbeddedQuotes) {
  EXPECT_EQ(DbConnection::quoteName("key"), "\"key\"");
  EXPECT_EQ(DbConnection::quoteName("a\"b"), "\"a\"\"b\"");
}

TEST(PackageFilesTest, EmptyAndMissingFilesReadAsNothing) {
  roadvex::testing::TempDir dir;
  // The root is shared by the whole process, so it is saved here and put back at the end for later
  // tests.
  const auto before = PackageFiles::root();
  PackageFiles::setRoot(dir.path());
  dir.write("empty.db", "");
  dir.write("full.db", "bytes");
  EXPECT_FALSE(PackageFiles::read("empty.db"));
  EXPECT_FALSE(PackageFiles::read("none.db"));
  EXPECT_EQ(PackageFiles::read("full.db").value_or(""), "bytes");
  PackageFiles::setRoot(before);
}

}  // namespace
