#pragma once
// Level layout data: the component of a layout template (LevelScript) and the grid and section
// data assets. Enumerations read from JSON by number or by name.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.hpp"

namespace Kelvaro::Roadvex {

enum class EnemyType : std::int32_t { none = 0, CuteGuy = 1, BigGuy = 2 };
enum class TileColor : std::int32_t { Red = 0, Yellow = 1, Green = 2, Cyan = 3, Blue = 4, Magenta = 5, All = 6, None = 7 };
enum class StartType : std::int32_t { Start1 = 0, Start2 = 1, Start3 = 2 };
enum class FinishType : std::int32_t { Finish1 = 0, Finish2 = 1, Finish3 = 2 };
enum class SectionType : std::int32_t {
  Easy1 = 0, Easy2 = 1, Easy3 = 2, Medium1 = 3, Medium2 = 4, Medium3 = 5, Hard1 = 6, Spikes1 = 7, Doors1 = 8
};

// The component at the root of a layout template.
class LevelScript : public roadvex::platform::Component {
 public:
  std::int32_t offsetSeed = 0;
  float width = 10.0f;
};

struct Enemy {
  EnemyType type = EnemyType::none;
  TileColor color = TileColor::None;
  bool operator==(const Enemy&) const = default;
};

struct Column {
  std::int32_t rowCount = 0;
  std::vector<Enemy> row;

  Column() = default;
  explicit Column(std::int32_t rowCount);
  void AddRow();
  void RemoveRow();  // no-op when empty
};

struct Board {
  std::vector<Column> column;
  std::int32_t columnCount = 0;
  std::int32_t rowCount = 0;

  Board() = default;
  Board(std::int32_t columnCount, std::int32_t rowCount);
  void AddColumn();
  void RemoveColumn();  // no-op when empty
};

struct LevelSOGrid {
  std::int32_t offsetSeed = 0;
  std::int32_t columns = 32;
  std::int32_t rows = 16;
  Board board;
  bool rushMode = false;

  static LevelSOGrid fromJson(const nlohmann::json& j);
};

struct Section {
  SectionType type = SectionType::Easy1;
  bool operator==(const Section&) const = default;
};

struct LevelSOSections {
  std::int32_t offsetSeed = 0;
  StartType start = StartType::Start1;
  std::vector<Section> sections;
  FinishType finish = FinishType::Finish1;

  void AddSection(const Section& section) { sections.push_back(section); }
  // Removes the first equal entry.
  void RemoveSection(const Section& section);

  static LevelSOSections fromJson(const nlohmann::json& j);
};

}  // namespace Kelvaro::Roadvex
