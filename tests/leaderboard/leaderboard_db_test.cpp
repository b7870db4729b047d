/*
 * Checks which rows and places the leaderboard queries return, how the made-up scores drift, and
 * how the packaged database becomes a private copy. Each database test first writes a package with
 * known scores, then calls SetupDB, which copies it to the data folder if needed and opens the
 * copy. The open connection is the static leaderboardDB; resetting it and calling SetupDB again
 * stands for a restart of the game. Scores are read back in id order, so position i is always
 * player i.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "leaderboard/leaderboard_db.hpp"
#include "leaderboard/my_extensions.hpp"
#include "leaderboard_fixture.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"

namespace roadvex::testing_leaderboard {
namespace {
using Kelvaro::Roadvex::LeaderboardDB;
using Kelvaro::Roadvex::MyExtensions;

using LeaderboardDbTest = LeaderboardFixture;

TEST_F(LeaderboardDbTest, WindowStartsEightAboveTheNewPlace) {
  // 25 players above the old score (5000), 20 of them above the new (9981).
  writeRanks(25, 10);
  LeaderboardDB::SetupDB();
  auto d = LeaderboardDB::GetLeaderboard(5000, 9980);
  // Both indexes count from the first returned row, not from the top of the table: 25 - 12 and 20
  // - 12.
  EXPECT_EQ(d.fromIndex, 13);
  EXPECT_EQ(d.toIndex, 8);
  // From place 13 (offset 12) down to three below the old position: 25 - 12 + 3 rows.
  ASSERT_EQ(d.playerList.size(), 16u);
  const int c = LeaderboardDB::RankOffset(5000);
  EXPECT_EQ(d.playerList.front().username, "P12");
  // Shown places add an offset taken from the old score, even though the new score decides where
  // the window starts.
  EXPECT_EQ(d.playerList.front().place, 12 + c + 1);
  EXPECT_EQ(d.playerList.back().place, 12 + c + 16);
}

TEST_F(LeaderboardDbTest, NearTheTopTheWindowStartsAtTheFirstPlayer) {
  writeRanks(3, 10);
  LeaderboardDB::SetupDB();
  // 3 above the new score, 13 above the old: offset 0, and the old place is below every player.
  auto d = LeaderboardDB::GetLeaderboard(50, 9997);
  EXPECT_EQ(d.toIndex, 3);
  EXPECT_EQ(d.fromIndex, 13);
  // Three rows below the old place would make 16, but the table ends after 13.
  ASSERT_EQ(d.playerList.size(), 13u);
  EXPECT_EQ(d.playerList.front().username, "P0");
  EXPECT_EQ(d.playerList.front().place, LeaderboardDB::RankOffset(50) + 1);
}

TEST_F(LeaderboardDbTest, LowOrFallingScoresCountAsNoChange) {
  writeRanks(30, 5);
  LeaderboardDB::SetupDB();
  auto zero = LeaderboardDB::GetLeaderboard(0, 0);
  auto one = LeaderboardDB::GetLeaderboard(1, 1);
  // The text form holds both indexes and every row, so one comparison covers the whole result.
  EXPECT_EQ(zero.ToString(), one.ToString());
  // A new score below the old one is raised to it, so the player never moves down.
  auto falling = LeaderboardDB::GetLeaderboard(9990, 500);
  auto still = LeaderboardDB::GetLeaderboard(9990, 9990);
  EXPECT_EQ(falling.ToString(), still.ToString());
  EXPECT_EQ(still.fromIndex, still.toIndex);
}

TEST_F(LeaderboardDbTest, ALongClimbKeepsFiftyOneRowsAndPullsTheOldPlaceUp) {
  writeRanks(100, 5);
  LeaderboardDB::SetupDB();
  auto d = LeaderboardDB::GetLeaderboard(500, 9995);
  // The window would need 103 rows. Cutting it to 51 moves the old index up with it, which still
  // leaves three rows below the old place, while the new index keeps its true value.
  ASSERT_EQ(d.playerList.size(), 51u);
  // Offset 0, limit 103: the old place (100) moves to 100 + 51 - 103.
  EXPECT_EQ(d.fromIndex, 48);
  EXPECT_EQ(d.toIndex, 5);
}

// The values fit 33333 * (1 - score / 45000)^10, rounded to the nearest whole number: half of
// 45000 gives 1/1024 of the maximum, and 32.55 becomes 33.
TEST_F(LeaderboardDbTest, RankOffsetShrinksToNothingAtFortyFiveThousand) {
  EXPECT_EQ(LeaderboardDB::RankOffset(1), 33326);
  EXPECT_EQ(LeaderboardDB::RankOffset(45000), 0);
  EXPECT_EQ(LeaderboardDB::RankOffset(90000), 0);
  EXPECT_EQ(LeaderboardDB::RankOffset(44999), 0);
  EXPECT_EQ(LeaderboardDB::RankOffset(22500), 33);  // 33333 / 1024 = 32.55
}

TEST_F(LeaderboardDbTest, PlaceIsOnePlusThePlayersAbove) {
  writeRanks(7, 3);
  LeaderboardDB::SetupDB();
  EXPECT_EQ(LeaderboardDB::GetLeaderboardPlace(20000), 1);
  // Seven players are above 5000, so the answer is 8. This place is the plain position in the
  // table, without the RankOffset that GetLeaderboard adds.
  EXPECT_EQ(LeaderboardDB::GetLeaderboardPlace(5000), 8);
  EXPECT_EQ(LeaderboardDB::GetLeaderboardPlace(0), 11);
}

TEST_F(LeaderboardDbTest, DriftMovesOnlyTheChosenPlayersAndLetsTheLeadersPullAhead) {
  std::vector<int> scores;
  for (int i = 0; i < 40; ++i) scores.push_back(1000 + 10 * i);
  writePackage(scores);
  LeaderboardDB::SetupDB();
  // The player (50000) is first: the high drift touches only scores above 35000 (none), the near
  // drift only scores above 46000 (none), and the five best get a bonus of 0 to 499 each.
  LeaderboardDB::IncrementFakeScores(1, 50000);
  auto after = storedScores();
  int moved = 0;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const int gain = after[i] - scores[i];
    // Scores rise with the index, so the five best are players 35 to 39.
    if (i >= 35) {
      EXPECT_GE(gain, 0);
      EXPECT_LE(gain, 499);
      // A bonus may be 0, so single players may stand still; only the group as a whole must move.
      moved += gain != 0;
    } else {
      EXPECT_EQ(gain, 0) << "player " << i;
    }
  }
  EXPECT_GT(moved, 0);
  // A low player (500): a tenth of everyone scoring above -500 drifts by less than 500 either way.
  scores = after;
  LeaderboardDB::IncrementFakeScores(0, 500);
  after = storedScores();
  int changed = 0;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    EXPECT_LT(std::abs(after[i] - scores[i]), 500);
    changed += after[i] != scores[i];
  }
  // Forty ids hold four with any given remainder. Fewer may change because a drift can be 0, and
  // more would mean that the leaders' bonus was also paid to a table the player does not lead.
  EXPECT_LE(changed, 4) << "only ids with one remainder mod 10";
}

TEST_F(LeaderboardDbTest, TextFormListsPlacesAndScores) {
  LeaderboardDB::LeaderboardData d;
  d.fromIndex = 1;
  d.toIndex = 0;
  // The values are id, name, country, score and place. The number that opens a line is the row's
  // index from 0, so place 1234 is printed as #1,234 behind 0.
  d.playerList.push_back({1, "Anna", "se", 12345, 1234});
  d.playerList.push_back({2, "Björn", "se", 0, 1235});
  const std::string rule(59, '-');
  EXPECT_EQ(d.ToString(), "\nfromIndex: 1--> toIndex: 0\n" + rule + "\n 0:  #1,234. se Anna                 12,345" +
                              "\n 1:  #1,235. se Björn                0\n" + rule);
}

TEST_F(LeaderboardDbTest, CopyHappensOnceAndKeepsTheDrift) {
  writeRanks(5, 5);
  LeaderboardDB::SetupDB();
  EXPECT_TRUE(LeaderboardDB::leaderboardDB->isNew);
  // Marks the copy: the package holds 10000 for this player, so a second copy would bring that
  // back.
  LeaderboardDB::leaderboardDB->ExecuteNonQuery("UPDATE Player SET score = 1 WHERE id = 1");
  LeaderboardDB::leaderboardDB.reset();
  LeaderboardDB::SetupDB();
  EXPECT_FALSE(LeaderboardDB::leaderboardDB->isNew);
  EXPECT_EQ(storedScores().front(), 1);
  // Errors of updates are swallowed.
  EXPECT_NO_THROW(LeaderboardDB::leaderboardDB->ExecuteNonQuery("UPDATE Nowhere SET x = 1"));
  LeaderboardDB::ClearPersistent();
  EXPECT_FALSE(std::filesystem::exists(data / LeaderboardDB::leaderboardDBFileName));
}

TEST_F(LeaderboardDbTest, ADamagedCopyIsReplacedFromThePackage) {
  writeRanks(5, 5);
  const std::string packaged = *platform::readWholeFile(package / LeaderboardDB::leaderboardDBFileName);
  // Three kinds of damage: bytes that are no database, a file cut short, and an empty file.
  // Existing on disk is therefore not enough for a copy to be kept.
  for (const std::string& damaged : {std::string(5000, '\x7f'), packaged.substr(0, 100), std::string()}) {
    data.write(LeaderboardDB::leaderboardDBFileName, damaged);
    LeaderboardDB::leaderboardDB.reset();
    LeaderboardDB::SetupDB();
    // Ten players above 0 show that the new copy can be queried, and the byte comparison shows
    // that opening it changed nothing.
    EXPECT_EQ(LeaderboardDB::GetLeaderboardPlace(0), 11);
    EXPECT_EQ(*platform::readWholeFile(data / LeaderboardDB::leaderboardDBFileName), packaged);
  }
}

TEST_F(LeaderboardDbTest, WithoutAPackageQueriesFailAndNothingIsCopied) {
  std::vector<std::string> lines;
  // Other log lines are ignored; only those naming the database file are counted.
  const int listener = platform::Log::addListener([&](platform::LogLevel, const std::string& text) {
    if (text.find(LeaderboardDB::leaderboardDBFileName) != std::string::npos) lines.push_back(text);
  });
  LeaderboardDB::SetupDB();
  EXPECT_EQ(lines.size(), 1u) << "one clear line";
  // Unlike ExecuteNonQuery, which hides its errors, a query reports the failure to the caller.
  EXPECT_THROW(LeaderboardDB::GetLeaderboard(10, 20), platform::Failure);
  // A damaged copy stays as it is while there is no package to replace it with.
  LeaderboardDB::leaderboardDB.reset();
  data.write(LeaderboardDB::leaderboardDBFileName, "garbage");
  LeaderboardDB::SetupDB();
  EXPECT_EQ(*platform::readWholeFile(data / LeaderboardDB::leaderboardDBFileName), "garbage");
  EXPECT_EQ(lines.size(), 2u) << "one line for the damaged copy";
  // The listener refers to the local `lines`, so it has to go before the test returns.
  platform::Log::removeListener(listener);
}

TEST(MyExtensionsTest, RanksAndScoresUseCommaGroups) {
  struct Case {
    long long value;
    const char* rank;
    const char* score;
  };
  // A rank ends in a space and is blank for 0, which means no rank, while a score of 0 is printed.
  // The minus sign does not count as a digit when the commas are placed.
  for (const Case& c : {Case{0, " ", "0"}, Case{7, "7 ", "7"}, Case{1234, "1,234 ", "1,234"}, Case{1500, "1,500 ", "1,500"},
                        Case{12345, "12,345 ", "12,345"}, Case{1000000, "1,000,000 ", "1,000,000"},
                        Case{-1234, "-1,234 ", "-1,234"}}) {
    EXPECT_EQ(MyExtensions::ToRank(c.value), c.rank) << c.value;
    EXPECT_EQ(MyExtensions::ToScore(c.value), c.score) << c.value;
  }
}

}  // namespace
}  // namespace roadvex::testing_leaderboard
