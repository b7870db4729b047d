/*
 * Ranks a score by counting the higher ones in the Player table and lists players as a window over
 * the scores in descending order. GetLeaderboard adds RankOffset to the row numbers of that
 * window, while GetLeaderboardPlace gives the plain count plus one. The ranking queries share one
 * static connection, so SetupDB has to come first; without it connection() throws.
 * IncrementFakeScores writes random changes into the same table, which later rankings then see.
 */
#include "leaderboard/leaderboard_db.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "game/zel_random.hpp"
#include "leaderboard/my_extensions.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/failure.hpp"

namespace Kelvaro::Roadvex {
using roadvex::platform::DbConnection;
using roadvex::platform::Failure;
using roadvex::platform::RowMapper;

namespace {

const RowMapper<LeaderboardDB::Player>& playerMapper() {
  static const RowMapper<LeaderboardDB::Player> m = [] {
    RowMapper<LeaderboardDB::Player> r;
    r.field("id", &LeaderboardDB::Player::id)
        .field("username", &LeaderboardDB::Player::username)
        .field("country", &LeaderboardDB::Player::country)
        .field("score", &LeaderboardDB::Player::score);
    return r;
  }();
  return m;
}

const RowMapper<LeaderboardDB::LeaderboardPlace>& placeMapper() {
  static const RowMapper<LeaderboardDB::LeaderboardPlace> m = [] {
    RowMapper<LeaderboardDB::LeaderboardPlace> r;
    r.field("place", &LeaderboardDB::LeaderboardPlace::place);
    return r;
  }();
  return m;
}

// The alias must match the field name in placeMapper. The comparison is strict, so players with an
// equal score do not push the place down.
std::string countAbove(int score) { return "SELECT COUNT(*) as place FROM Player WHERE Player.Score > " + std::to_string(score); }

// Pads with spaces to `width` characters (UTF-8 code points, not bytes).
std::string padRight(const std::string& text, std::size_t width) {
  std::size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars >= width ? text : text + std::string(width - chars, ' ');
}

}  // namespace

void LeaderboardDB::SetupDB() {
  const std::string copy = (roadvex::platform::DataFolder::path() / leaderboardDBFileName).string();
  // The path is compared too, so a changed data folder leads to a new DBInfo on the copy there.
  if (leaderboardDB && leaderboardDB->connection && leaderboardDB->persistentPath == copy) return;
  leaderboardDB = std::make_unique<DBInfo>(leaderboardDBFileName);
  leaderboardDB->CopyToPersistent(false);
  leaderboardDB->Open("Player");
}

void LeaderboardDB::ClearPersistent() {
  const std::string copy = (roadvex::platform::DataFolder::path() / leaderboardDBFileName).string();
  // The connection is closed before its file is removed. The DBInfo itself stays, and SetupDB
  // opens it anew because its connection is null.
  if (leaderboardDB && leaderboardDB->persistentPath == copy) leaderboardDB->connection.reset();
  std::error_code ec;
  std::filesystem::remove(copy, ec);
}

void LeaderboardDB::ExecuteNonQuery(DbConnection* c, const std::string& query) { DBInfo::ExecuteNonQuery(c, query); }

DbConnection& LeaderboardDB::connection() {
  if (!leaderboardDB || !leaderboardDB->connection) throw Failure("The leaderboard database is not open");
  return *leaderboardDB->connection;
}

int LeaderboardDB::CountAbove(int score) {
  auto rows = connection().query(placeMapper(), countAbove(score));
  return rows.empty() ? 0 : rows.front().place;
}

// Falls steeply as the score grows: at 22500 the base is 0.5, and 33333 / 1024 = 32.55 rounds to
// 33.
int LeaderboardDB::RankOffset(int score) {
  if (score > 44999) return 0;
  // Single precision as the board has always used; rounding halves to even.
  const float base = 1.0f - static_cast<float>(score) / 45000.0f;
  const float power = static_cast<float>(std::pow(static_cast<double>(base), 10.0));
  return static_cast<int>(std::nearbyint(33333.0f * power));
}

LeaderboardDB::LeaderboardData LeaderboardDB::GetLeaderboard(int myScore, int myNewScore) {
  const int m = std::max(myScore, 1);
  // The new score counts as at least the old one, so b is never above a and the climb cannot go
  // downwards.
  const int n = std::max(m, myNewScore);
  const int a = CountAbove(m);
  const int b = CountAbove(n);
  LeaderboardData data;
  // The window runs from 8 rows above the new place to 3 rows from the old one on. With a = 120
  // and b = 100, offset is 92, fromIndex 28, toIndex 8 and limit 31. When b is below 8 it starts
  // at the top and the indexes are the counts themselves.
  int offset = b - 8;
  if (offset < 0) {
    offset = 0;
    data.fromIndex = a;
    data.toIndex = b;
  } else {
    data.fromIndex = a - b + 8;
    data.toIndex = 8;
  }
  const int limit = a - offset + 3;
  auto window = connection().query(playerMapper(), "SELECT * FROM Player ORDER BY score DESC LIMIT " +
                                                       std::to_string(offset) + "," + std::to_string(limit));
  // Taken once, for the old score, and added to every row, so that places stay consecutive within
  // the slice.
  const int c = RankOffset(m);
  constexpr std::size_t kMaxRows = 51;
  for (std::size_t i = 0; i < window.size() && i < kMaxRows; ++i) {
    Player p = window[i];
    p.place = offset + c + static_cast<int>(i) + 1;
    data.playerList.push_back(std::move(p));
  }
  // Moves the old position up by the rows that were cut. With a = 120 and b = 60, the window has
  // 71 rows and fromIndex is 68; it becomes 68 + 51 - 71 = 48, which still leaves three rows from
  // the player on.
  if (data.playerList.size() == kMaxRows) data.fromIndex += static_cast<int>(kMaxRows) - static_cast<int>(window.size());
  return data;
}

int LeaderboardDB::GetLeaderboardPlace(int myScore) {
  auto rows = connection().query(placeMapper(), countAbove(myScore));
  return rows.empty() ? 1000001 : rows.front().place + 1;
}

void LeaderboardDB::IncrementFakeScores(int days, int myScore) {
  DbConnection* c = &connection();
  const int d = std::max(days, 1);
  const int s = myScore;
  // SQLite's RANDOM() is signed and % keeps the sign, so k = 500 changes a score by -499 to 499.
  // The remainder of the id picks which rows take part.
  auto drift = [&](int k, int mod, int rest, const std::string& above) {
    ExecuteNonQuery(c, "UPDATE Player SET score = score + (RANDOM() % " + std::to_string(k) + ") WHERE id % " +
                           std::to_string(mod) + " = " + std::to_string(rest) + " AND score>" + above);
  };
  const int r = ZelRandom::Range(0, 10, false);
  if (s > 45000) drift(5000, 10, r, "35000");
  else drift(500, 10, r, std::to_string(s - 1000));
  const int p = CountAbove(s);
  // The next drift needs at most 9 higher scores and the bonuses at most 1. Both tests use the
  // count taken after the first drift.
  if (p > 9) return;
  drift(500, 2, ZelRandom::Range(0, 2, false), std::to_string(s - 4000));
  if (p > 1) return;
  for (const Player& top : connection().query(playerMapper(), "SELECT * FROM Player ORDER BY score DESC LIMIT 5")) {
    // The bound grows with the days passed: 3 days give 1500.
    const int bonus = ZelRandom::Range(0, 500 * d, false);
    ExecuteNonQuery(c, "UPDATE Player SET score = score +  " + std::to_string(bonus) + " WHERE id= " + std::to_string(top.id));
  }
}

std::string LeaderboardDB::LeaderboardData::ToString() const {
  const std::string rule(59, '-');
  std::string out = "\nfromIndex: " + std::to_string(fromIndex) + "--> toIndex: " + std::to_string(toIndex) + "\n" + rule;
  int k = 0;
  for (const Player& p : playerList) {
    // Rows are numbered from 0 so they can be matched with fromIndex and toIndex.
    out += "\n " + std::to_string(k++) + ":  #" + MyExtensions::Grouped(p.place) + ". " + p.country + " " +
           padRight(p.username, 20) + " " + MyExtensions::ToScore(p.score);
  }
  return out + "\n" + rule;
}

}  // namespace Kelvaro::Roadvex
