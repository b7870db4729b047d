#pragma once
// Rank and score texts of the leaderboard, grouped in thousands with commas whatever the locale.
#include <cstdint>
#include <string>

namespace Kelvaro::Roadvex {

class MyExtensions {
 public:
  // "#,###" followed by one space: 12345 → "12,345 ", 0 → " ".
  static std::string ToRank(std::int64_t value);
  // "0" for 0, otherwise "#,###".
  static std::string ToScore(std::int64_t value);
  // The "#,###" pattern alone: 0 gives the empty text.
  static std::string Grouped(std::int64_t value);
};

}  // namespace Kelvaro::Roadvex
