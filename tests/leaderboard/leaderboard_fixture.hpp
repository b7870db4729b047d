#pragma once
// A fresh data folder and package folder, and a packaged leaderboard made from a list of scores
// (player i has id i + 1, name "P<i>", country "de").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "leaderboard/leaderboard_db.hpp"
#include "platform/db/db_connection.hpp"
#include "platform/db/package_files.hpp"
#include "support/temp_dir.hpp"

namespace roadvex::testing_leaderboard {

class LeaderboardFixture : public ::testing::Test {
 protected:
  roadvex::testing::TempDir data;
  roadvex::testing::TempDir package;
  std::filesystem::path packageRoot = platform::PackageFiles::root();

  void SetUp() override {
    data.useAsDataFolder();
    platform::PackageFiles::setRoot(package.path());
  }
  void TearDown() override {
    Kelvaro::Roadvex::LeaderboardDB::leaderboardDB.reset();
    platform::PackageFiles::setRoot(packageRoot);
  }

  void writePackage(const std::vector<int>& scores) {
    platform::DbConnection db(package / Kelvaro::Roadvex::LeaderboardDB::leaderboardDBFileName);
    db.execute("CREATE TABLE Player (id INTEGER, username TEXT, country TEXT, score INTEGER)");
    std::vector<std::vector<platform::DbValue>> rows;
    for (std::size_t i = 0; i < scores.size(); ++i)
      rows.push_back({static_cast<std::int64_t>(i + 1), "P" + std::to_string(i), std::string("de"),
                      static_cast<std::int64_t>(scores[i])});
    db.insertMany("Player", {"id", "username", "country", "score"}, rows);
  }
  // `above` players scoring 10000 down to 10000 - above + 1, then `below` players from 100 down.
  void writeRanks(int above, int below) {
    std::vector<int> scores;
    for (int i = 0; i < above; ++i) scores.push_back(10000 - i);
    for (int i = 0; i < below; ++i) scores.push_back(100 - i);
    writePackage(scores);
  }
  std::vector<int> storedScores() {
    auto r = Kelvaro::Roadvex::LeaderboardDB::leaderboardDB->connection->query("SELECT score FROM Player ORDER BY id");
    std::vector<int> out;
    for (auto& row : r.rows) out.push_back(static_cast<int>(platform::dbInteger(row[0])));
    return out;
  }
};

}  // namespace roadvex::testing_leaderboard
