/*
 * Builds a one-line text of a level's id, unlocked and solved values.
 */
#include "data/level_stats.hpp"

#include "platform/core/text_format.hpp"

namespace Kelvaro::Roadvex {

std::string LevelStats::ToString() const {
  return roadvex::platform::formatText("[Level: Id={0}, unlocked={1} solved={2} ]", level_id, unlocked, solved);
}

}  // namespace Kelvaro::Roadvex
