/*
 * Divides the road into tiles about as long as the road is wide and works out the segment type of
 * each. UpdateControls has to run after a change of length or width, because it sets the tileCount
 * that the tile lookups depend on. GetString spells the types out as letters and Runs groups equal
 * neighbours. The mesh queries rebuild those runs on every call, so they follow the controls
 * without a cache.
 */
#include "track/road/segments.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace Kelvaro::Roadvex {

namespace {
// Round to nearest, halves to even (the default floating-point rounding mode).
std::int32_t roundEven(float v) { return static_cast<std::int32_t>(std::nearbyint(v)); }
}  // namespace

void Segments::Create() {
  if (segments.empty()) segments.emplace_back(0, 0);
}

// Position 1 maps to tileCount, one past the last tile. Halves go to the even tile: 0.25 of 10
// tiles is 2.5, tile 2.
std::int32_t Segments::TileOf(float position) const { return roundEven(position * static_cast<float>(tileCount)); }

// A type without a record follows itself.
std::int32_t Segments::NextOf(std::int32_t type) const {
  const Segment* s = Find(type);
  return s ? s->next : type;
}

const Segment* Segments::Find(std::int32_t type) const {
  if (type < 0 || static_cast<std::size_t>(type) >= segments.size()) return nullptr;
  return &segments[static_cast<std::size_t>(type)];
}

void Segments::UpdateControls() {
  if (m_length == 0.0f || m_width == 0.0f) return;
  // A length of 100 and a width of 12 give 8.33, so 8 tiles of 12.5 units.
  tileCount = roundEven(m_length / m_width);
  if (tileCount <= 0) return;  // shorter than half a tile: nothing to snap to
  // The loop reads this copy while `controls` shrinks. `slot` is where the next kept control sits:
  // for tiles 2, 2, 5 the second is erased at slot 1 and the third moves into its place.
  const std::vector<SegmentControl> copy = controls;
  std::set<std::int32_t> taken;
  std::size_t slot = 0;
  for (const SegmentControl& c : copy) {
    const std::int32_t tile = TileOf(c.position);
    if (taken.insert(tile).second) {
      // The same quotient is computed in GetSegmentType and SetSegmentType, which lets them
      // compare positions with ==.
      controls[slot].position = static_cast<float>(tile) / static_cast<float>(tileCount);
      ++slot;
    } else {
      controls.erase(controls.begin() + static_cast<std::ptrdiff_t>(slot));
    }
  }
}

// Find uses the type as an index, so a type must stay equal to its place in the table.
std::int32_t Segments::AddSegment() {
  const auto index = static_cast<std::int32_t>(segments.size());
  segments.emplace_back(index, index);
  return index;
}

// Reports a control that begins on this tile. A tile that merely continues an earlier type gives
// -1.
std::int32_t Segments::GetSegmentType(std::int32_t tile) const {
  const float position = static_cast<float>(tile) / static_cast<float>(tileCount);
  for (const SegmentControl& c : controls)
    if (c.position == position) return c.type;
  return -1;
}

// Type -1 removes the tile's control; other values replace it or insert a new one.
void Segments::SetSegmentType(std::int32_t tile, std::int32_t type) {
  const float position = static_cast<float>(tile) / static_cast<float>(tileCount);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].position != position) continue;
    if (type == -1)
      controls.erase(controls.begin() + static_cast<std::ptrdiff_t>(i));
    else
      controls[i].type = type;
    return;
  }
  if (type == -1) return;
  controls.push_back({position, type});
  // GetString takes the front and back as first and last control, so the list has to stay in
  // order.
  std::stable_sort(controls.begin(), controls.end(), [](const SegmentControl& a, const SegmentControl& b) {
    // Positions closer than 1/10000 compare equal.
    return static_cast<std::int32_t>((a.position - b.position) * 10000.0f) < 0;
  });
}

std::string Segments::GetString() const {
  if (tileCount <= 0) return {};
  if (controls.empty()) return std::string(static_cast<std::size_t>(tileCount), 'A');
  std::int32_t current = 0;
  // On a loop the last control reaches past the seam. With types that follow themselves, its type
  // fills the first tiles until another control begins.
  if (m_closed) {
    const SegmentControl& last = controls.back();
    current = NextOf(last.type);
    const std::int32_t t = TileOf(last.position);
    if (t > 0)
      for (std::int32_t tile = t; tile < tileCount; ++tile) current = NextOf(current);
  }
  if (controls.front().position == 0.0f) current = controls.front().type;
  std::string out;
  out.reserve(static_cast<std::size_t>(tileCount));
  for (std::int32_t i = 0; i < tileCount; ++i) {
    out.push_back(static_cast<char>('A' + current));
    current = NextOf(current);
    // A control overrides the `next` chain. On an open road of 5 tiles, type 0 following itself
    // and a control of type 1 at tile 2 give "AABBB".
    for (const SegmentControl& c : controls)
      if (TileOf(c.position) == i + 1) current = c.type;
  }
  return out;
}

std::vector<Segments::Run> Segments::Runs() const {
  const std::string s = GetString();
  std::vector<Run> runs;
  for (char c : s) {
    if (!runs.empty() && runs.back().letter == c)
      ++runs.back().length;
    else
      runs.push_back({c, 1});
  }
  // A loop of one type is cut in two, 7 tiles becoming runs of 3 and 4. Equal letters on both
  // sides of the seam are not joined: "ABBA" has three runs.
  if (m_closed && runs.size() == 1 && runs.front().length > 1) {
    const std::int32_t first = runs.front().length / 2;
    runs = {{runs.front().letter, first}, {runs.front().letter, runs.front().length - first}};
  }
  return runs;
}

std::int32_t Segments::GetMeshCount() const { return static_cast<std::int32_t>(Runs().size()); }

// The index counts runs, not tiles; outside the list the length is 0.
std::int32_t Segments::GetLength(std::int32_t index) const {
  const auto runs = Runs();
  if (index < 0 || static_cast<std::size_t>(index) >= runs.size()) return 0;
  return runs[static_cast<std::size_t>(index)].length;
}

std::int32_t Segments::GetType(std::int32_t index) const {
  const auto runs = Runs();
  if (index < 0 || static_cast<std::size_t>(index) >= runs.size()) return -1;
  return runs[static_cast<std::size_t>(index)].letter - 'A';
}

std::string Segments::TypeToString(std::int32_t type) {
  if (type == -1) return "Auto";
  return std::string(1, static_cast<char>('A' + type));
}

std::int32_t Segments::StringToType(const std::string& text) {
  if (text == "Auto" || text.size() != 1) return -1;
  return text[0] - 'A';
}

}  // namespace Kelvaro::Roadvex
