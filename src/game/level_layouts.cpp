/*
 * Builds level layouts, either by editing calls on columns, boards and section lists or from JSON.
 * Each fromJson starts with a default object and overwrites the members that are present, so a
 * missing key keeps its default. The helpers below check type and range and throw Failure at the
 * first bad value, so a caller gets a complete layout or none.
 */
#include "game/level_layouts.hpp"

#include <algorithm>
#include <limits>

#include "platform/core/failure.hpp"
#include "platform/core/json_reader.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;

namespace {

// Editing constructors of data that may come from files: counts are bounded, never negative.
constexpr std::int32_t kMaxEditCount = 4096;
// Clamps to 0..4096 before the conversion to size_t; a negative count converted directly would
// become an enormous size.
std::size_t editCount(std::int32_t n) { return static_cast<std::size_t>(std::clamp(n, 0, kMaxEditCount)); }

std::int32_t readInt(const nlohmann::json& o, const char* key, std::int32_t fallback) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_number_integer()) throw Failure("Level layout: \"{0}\" must be an integer", key);
  // Unsigned values are compared as unsigned, so a number above the signed 64-bit range is still
  // seen as too large.
  if (it->is_number_unsigned() ? it->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                               : (it->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                  it->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
    throw Failure("Level layout: \"{0}\" is out of range", key);
  return static_cast<std::int32_t>(it->get<std::int64_t>());
}

template <class E, std::size_t N>
E readEnum(const nlohmann::json& o, const char* key, E fallback, const char* const (&names)[N]) {
  // Accepts either the number or the exact, case-sensitive name: for a tile color, 2 and "Green"
  // give the same value. Other numbers, unknown names and null throw; only a missing key yields
  // the fallback.
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (it->is_number_integer()) {
    auto v = it->get<std::int64_t>();
    if (v >= 0 && v < static_cast<std::int64_t>(N)) return static_cast<E>(v);
  } else if (it->is_string()) {
    const auto s = it->get<std::string>();
    for (std::size_t i = 0; i < N; ++i)
      if (s == names[i]) return static_cast<E>(i);
  }
  throw Failure("Level layout: \"{0}\" has an unknown value {1}", key, roadvex::platform::describeJson(*it));
}

// In these tables a name's position is cast to the enumeration value, so the order must match the
// enumeration and a new value needs its name at the same index.
constexpr const char* kEnemyTypes[] = {"none", "CuteGuy", "BigGuy"};
constexpr const char* kTileColors[] = {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "All", "None"};
constexpr const char* kStartTypes[] = {"Start1", "Start2", "Start3"};
constexpr const char* kFinishTypes[] = {"Finish1", "Finish2", "Finish3"};
constexpr const char* kSectionTypes[] = {"Easy1", "Easy2", "Easy3", "Medium1", "Medium2", "Medium3", "Hard1", "Spikes1", "Doors1"};

const nlohmann::json* list(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  // A null list counts as missing, and callers then leave their vector empty.
  if (it == o.end() || it->is_null()) return nullptr;
  if (!it->is_array()) throw Failure("Level layout: \"{0}\" must be a list", key);
  return &*it;
}

void requireObject(const nlohmann::json& j, const char* what) {
  if (!j.is_object()) throw Failure("Level layout: {0} must be a JSON object", what);
}

}  // namespace

// rowCount keeps the number as given while the vector takes the clamped one: -3 gives no rows,
// 5000 gives 4096.
Column::Column(std::int32_t rows) : rowCount(rows), row(editCount(rows)) {}

void Column::AddRow() { row.emplace_back(); }

void Column::RemoveRow() {
  // Calling pop_back on an empty vector is undefined, so removing from an empty column does
  // nothing.
  if (!row.empty()) row.pop_back();
}

Board::Board(std::int32_t columns, std::int32_t rows) : columnCount(columns), rowCount(rows) {
  column.reserve(editCount(columns));
  for (std::size_t i = 0; i < editCount(columns); ++i) column.emplace_back(rows);
}

// The new column gets the board's rowCount, whatever rows were added to or removed from its
// neighbours.
void Board::AddColumn() { column.emplace_back(rowCount); }

void Board::RemoveColumn() {
  if (!column.empty()) column.pop_back();
}

LevelSOGrid LevelSOGrid::fromJson(const nlohmann::json& j) {
  requireObject(j, "LevelSOGrid");
  LevelSOGrid g;
  g.offsetSeed = readInt(j, "offsetSeed", g.offsetSeed);
  g.columns = readInt(j, "columns", g.columns);
  g.rows = readInt(j, "rows", g.rows);
  if (auto it = j.find("rushMode"); it != j.end()) {
    if (!it->is_boolean()) throw Failure("Level layout: \"rushMode\" must be true or false");
    g.rushMode = it->get<bool>();
  }
  if (auto it = j.find("board"); it != j.end() && !it->is_null()) {
    requireObject(*it, "board");
    // The counts are stored as read and are not compared with the lists, whose own lengths decide
    // how many columns and rows are built. Bound an index by the vector sizes.
    g.board.columnCount = readInt(*it, "columnCount", 0);
    g.board.rowCount = readInt(*it, "rowCount", 0);
    if (const auto* cols = list(*it, "column")) {
      for (const auto& c : *cols) {
        requireObject(c, "a column");
        Column col;
        col.rowCount = readInt(c, "rowCount", 0);
        if (const auto* rows = list(c, "row")) {
          for (const auto& e : *rows) {
            requireObject(e, "an enemy");
            Enemy enemy;
            enemy.type = readEnum(e, "type", enemy.type, kEnemyTypes);
            enemy.color = readEnum(e, "color", enemy.color, kTileColors);
            col.row.push_back(enemy);
          }
        }
        g.board.column.push_back(std::move(col));
      }
    }
  }
  return g;
}

void LevelSOSections::RemoveSection(const Section& section) {
  // Removes the first equal section only; later duplicates stay, and a section that is not in the
  // list changes nothing.
  auto it = std::find(sections.begin(), sections.end(), section);
  if (it != sections.end()) sections.erase(it);
}

LevelSOSections LevelSOSections::fromJson(const nlohmann::json& j) {
  requireObject(j, "LevelSOSections");
  LevelSOSections s;
  s.offsetSeed = readInt(j, "offsetSeed", s.offsetSeed);
  s.start = readEnum(j, "start", s.start, kStartTypes);
  s.finish = readEnum(j, "finish", s.finish, kFinishTypes);
  if (const auto* items = list(j, "sections")) {
    for (const auto& e : *items) {
      requireObject(e, "a section");
      Section sec;
      sec.type = readEnum(e, "type", sec.type, kSectionTypes);
      // Sections are kept in list order, and one without a "type" is added with the default type.
      s.sections.push_back(sec);
    }
  }
  return s;
}

}  // namespace Kelvaro::Roadvex
