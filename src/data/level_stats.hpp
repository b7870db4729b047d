#pragma once
// Statistics of one level (a plain record; the game defines it but does not store it).
#include <cstdint>
#include <string>

namespace Kelvaro::Roadvex {

struct LevelStats {
  std::int32_t level_id = 0;
  std::int32_t unlocked = 0;
  std::int32_t solved = 0;
  std::int32_t solution_unlocked = 0;
  std::int32_t p1 = 0;
  std::int32_t p2 = 0;
  std::int32_t p3 = 0;
  std::int32_t time_spent = 0;
  std::int32_t restarts = 0;
  std::int32_t solved_times = 0;
  std::int32_t stars = 0;
  std::int32_t uploaded = 0;

  // "[Level: Id=<level_id>, unlocked=<unlocked> solved=<solved> ]"
  std::string ToString() const;
};

}  // namespace Kelvaro::Roadvex
