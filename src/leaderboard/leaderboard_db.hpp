#pragma once
// The local leaderboard: generated players in a SQLite file, copied once from the package to the
// data folder, counted and listed around the player's score, and drifted to look alive.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "leaderboard/db_info.hpp"

namespace Kelvaro::Roadvex {

class LeaderboardDB {
 public:
  static constexpr const char* leaderboardDBFileName = "LeaderboardDB.db";
  using DBInfo = Kelvaro::Roadvex::DBInfo;

  struct Player {
    int id = 0;
    std::string username;
    std::string country;
    int score = 0;
    int place = 0;  // the rank shown; set by the code, never read from the database
  };
  struct LeaderboardPlace {
    int place = 0;
  };
  struct LeaderboardData {
    std::vector<Player> playerList;  // best score first
    int fromIndex = 0;
    int toIndex = 0;
    std::string ToString() const;
  };

  static inline std::unique_ptr<DBInfo> leaderboardDB;

  LeaderboardDB() { SetupDB(); }

  // Copies the packaged file unless a copy exists, then opens the copy. Keeps an open connection
  // on the same copy.
  static void SetupDB();
  // Closes the connection on the copy and deletes the copy.
  static void ClearPersistent();
  static void ExecuteNonQuery(roadvex::platform::DbConnection* connection, const std::string& query);

  // Query errors (no database, no table) throw Failure.
  static LeaderboardData GetLeaderboard(int myScore, int myNewScore);
  static int GetLeaderboardPlace(int myScore);
  static void IncrementFakeScores(int days, int myScore);

  // The unseen crowd below the top added to every place: 33333 at score 1, 0 from 45000 on.
  static int RankOffset(int score);

 private:
  static roadvex::platform::DbConnection& connection();
  static int CountAbove(int score);
};

}  // namespace Kelvaro::Roadvex
