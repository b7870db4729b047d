/*
 * Builds both label forms on Grouped, which copies the decimal digits and inserts the commas by
 * counting the digits still to come.
 */
#include "leaderboard/my_extensions.hpp"

namespace Kelvaro::Roadvex {

std::string MyExtensions::Grouped(std::int64_t value) {
  if (value == 0) return "";
  const bool negative = value < 0;
  // Through unsigned so that the smallest value has a magnitude too.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 12345 three digits remain at i = 2, giving 12,345; the test on i keeps 123 from starting
    // with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string MyExtensions::ToRank(std::int64_t value) { return Grouped(value) + " "; }

std::string MyExtensions::ToScore(std::int64_t value) { return value == 0 ? "0" : Grouped(value); }

}  // namespace Kelvaro::Roadvex
