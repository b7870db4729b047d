// The packaged databases as the build makes them with roadvex-tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/core/atomic_file.hpp"
#include "platform/db/db_connection.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_runner.hpp"

namespace {
namespace fs = std::filesystem;
using namespace roadvex::platform;
using roadvex::testing::runTool;
using roadvex::testing::toolPath;

// Runs the external roadvex-tools program and opens the files it writes. Each test has its own
// temporary folder, so outputs and error text cannot mix between tests.
class PackagedDatabases : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a build without the tools
    // reports a skip and not a failure.
    if (toolPath().empty() || !fs::exists(toolPath())) GTEST_SKIP() << "roadvex-tools is not built";
  }
  roadvex::testing::TempDir dir;
  // Quoted because the arguments are joined into one command line, where a space in the path would
  // split it.
  std::string asset(const std::string& path) { return "\"" + (roadvex::testing::sourceDir() / "assets" / path).string() + "\""; }
  // Returns the exit status, 0 for success. Every run uses the same err.txt, so its text has to be
  // read before the next run.
  int build(const std::string& args, const std::string& out) {
    return runTool(args + " --out \"" + (dir / out).string() + "\"", dir / "err.txt").status;
  }
};

TEST_F(PackagedDatabases, TheLeaderboardIsTheSameForTheSameSeedAndLooksLikeAPlayerCrowd) {
  ASSERT_EQ(build("leaderboard-build " + asset("leaderboard/players.json") + " --seed 20240611 --count 6000", "a.db"), 0)
      << dir.read("err.txt");
  ASSERT_EQ(build("leaderboard-build " + asset("leaderboard/players.json") + " --seed 20240611 --count 6000", "b.db"), 0);
  ASSERT_EQ(build("leaderboard-build " + asset("leaderboard/players.json") + " --seed 7 --count 6000", "c.db"), 0);
  // Equal bytes, not just equal rows: a build time or an unstable row order in the file would fail
  // here. The third file shows that the seed really has an effect.
  EXPECT_EQ(readWholeFile(dir / "a.db"), readWholeFile(dir / "b.db"));
  EXPECT_NE(readWholeFile(dir / "a.db"), readWholeFile(dir / "c.db"));

  DbConnection db(dir / "a.db");
  auto count = [&](const std::string& where) {
    return dbInteger(db.query("SELECT COUNT(*) FROM Player WHERE " + where).rows.at(0).at(0));
  };
  // The condition 1 is true for every row, so this counts the whole table.
  EXPECT_EQ(count("1"), 6000);
  EXPECT_EQ(count("username = ''"), 0);
  EXPECT_GT(count("score < 1000"), 300) << "a crowd to pass in the first level";
  EXPECT_GT(count("score BETWEEN 8000 AND 9000"), 60) << "players to pass around level ten";
  EXPECT_GT(count("score BETWEEN 30000 AND 31000"), 20);
  EXPECT_GT(count("score > 200000"), 50) << "a few far ahead";
  const fs::path flags = "/usr/share/flags/countries/16x11";
  auto countries = db.query("SELECT DISTINCT country FROM Player");
  EXPECT_GE(countries.rows.size(), 30u);
  // The flag images belong to the system and may not be installed, so the country codes are
  // compared with file names only where the folder exists.
  if (fs::exists(flags))
    for (auto& row : countries.rows) EXPECT_TRUE(fs::exists(flags / (dbText(row[0]) + ".png"))) << dbText(row[0]);
}

TEST_F(PackagedDatabases, TheTranslationsBuildFromTheTableAndBadInputWritesNothing) {
  ASSERT_EQ(build("localization-build " + asset("localization/Localization.tsv"), "l.db"), 0) << dir.read("err.txt");
  ASSERT_EQ(build("localization-build " + asset("localization/Localization.tsv"), "m.db"), 0);
  EXPECT_EQ(readWholeFile(dir / "l.db"), readWholeFile(dir / "m.db"));
  DbConnection db(dir / "l.db");
  auto de = db.query("SELECT de FROM Localization WHERE key = ?", {std::string("Play")});
  ASSERT_EQ(de.rows.size(), 1u);
  EXPECT_EQ(dbText(de.rows[0][0]), "Spielen");

  dir.write("bad.tsv", "key\ten\nPlay\tPlay\n");
  EXPECT_NE(build("localization-build \"" + (dir / "bad.tsv").string() + "\"", "bad.db"), 0);
  EXPECT_NE(dir.read("err.txt").find("bad.tsv:1"), std::string::npos) << dir.read("err.txt");
  dir.write("bad.json", "{\"countries\": []}");
  EXPECT_NE(build("leaderboard-build \"" + (dir / "bad.json").string() + "\" --seed 1 --count 10", "bad.db"), 0);
  EXPECT_FALSE(fs::exists(dir / "bad.db"));
  // A failed build must not leave its temporary file behind either.
  EXPECT_FALSE(fs::exists(dir / "bad.db.tmp"));
}

}  // namespace
