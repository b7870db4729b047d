/*
 * Checks how a road's length is divided into tiles and how sparse controls assign a segment type
 * to each tile. UpdateControls turns length and width into a tile count and snaps the controls to
 * tiles; GetString then spells out the type per tile, and the run queries group equal neighbours
 * into meshes. Code that writes the fields directly has to call UpdateControls afterwards.
 */
#include <gtest/gtest.h>

#include "track/road/segments.hpp"

namespace Kelvaro::Roadvex {
namespace {

Segments table(float length, float width, bool closed = false) {
  Segments s;
  s.Create();
  s.m_closed = closed;
  s.m_length = length;
  s.m_width = width;
  s.UpdateControls();
  return s;
}

// 100 / 12 rounds to 8 tiles. 0.24 · 8 = 1.92 and 0.26 · 8 = 2.08 both round to tile 2, so the
// second is dropped; 0.6 · 8 = 4.8 goes to tile 5.
TEST(Segments, ControlsSnapToTilesAndLaterOnesOnATakenTileGo) {
  Segments s;
  s.Create();
  s.controls = {{0.24f, 1}, {0.26f, 2}, {0.6f, 3}};
  s.m_length = 100;
  s.m_width = 12;
  s.UpdateControls();
  EXPECT_EQ(s.tileCount, 8);
  ASSERT_EQ(s.controls.size(), 2u);
  EXPECT_FLOAT_EQ(s.controls[0].position, 0.25f);
  EXPECT_EQ(s.controls[0].type, 1);
  EXPECT_FLOAT_EQ(s.controls[1].position, 5.0f / 8.0f);
}

// Rounding halves up would give 3 for the first case, so the pair tells the two rules apart.
TEST(Segments, TileCountRoundsHalvesToEven) {
  EXPECT_EQ(table(30, 12).tileCount, 2);  // 2.5
  EXPECT_EQ(table(42, 12).tileCount, 4);  // 3.5
  EXPECT_EQ(table(0, 12).tileCount, 0);   // nothing happens at length 0
}

TEST(Segments, TileStringsAndRuns) {
  struct Case {
    const char* name;
    bool closed;
    std::vector<SegmentControl> controls;
    std::string string;
    std::vector<std::pair<int, int>> runs;  // (length, type)
  };
  // 60 / 12 gives 5 tiles, so a control at 0.4 starts at tile 2. A closed road of one type is
  // still cut in two, 5 into 2 + 3.
  const Case cases[] = {
      {"open_plain", false, {}, "AAAAA", {{5, 0}}},
      {"closed_plain_splits", true, {}, "AAAAA", {{2, 0}, {3, 0}}},
      {"open_change", false, {{0.4f, 1}}, "AABBB", {{2, 0}, {3, 1}}},
      {"open_start", false, {{0.0f, 1}, {0.6f, 0}}, "BBBAA", {{3, 1}, {2, 0}}},
  };
  for (const Case& c : cases) {
    Segments s = table(60, 12, c.closed);
    s.AddSegment();  // type 1, next 1
    s.controls = c.controls;
    s.UpdateControls();
    EXPECT_EQ(s.GetString(), c.string) << c.name;
    ASSERT_EQ(s.GetMeshCount(), static_cast<int>(c.runs.size())) << c.name;
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
      EXPECT_EQ(s.GetLength(static_cast<int>(r)), c.runs[r].first) << c.name << " run " << r;
      EXPECT_EQ(s.GetType(static_cast<int>(r)), c.runs[r].second) << c.name << " run " << r;
    }
  }
}

TEST(Segments, NextTypesChainAcrossTiles) {
  Segments s = table(60, 12);
  s.AddSegment();
  s.segments[0].next = 1;  // A is followed by B, B by B
  EXPECT_EQ(s.GetString(), "AAAAA");  // no controls: plain
  s.SetSegmentType(2, 0);
  // Tile 0 is A and passes on to B; the control restarts A at tile 2, then B follows and repeats
  // itself.
  EXPECT_EQ(s.GetString(), "ABABB");
}

// Ten tiles, set out of order. Type −1 means a tile has no control, and setting −1 removes one.
TEST(Segments, SetAndGetSegmentTypeKeepControlsSorted) {
  Segments s = table(100, 10);
  s.SetSegmentType(7, 2);
  s.SetSegmentType(3, 1);
  s.SetSegmentType(5, 0);
  ASSERT_EQ(s.controls.size(), 3u);
  EXPECT_FLOAT_EQ(s.controls[0].position, 0.3f);
  EXPECT_FLOAT_EQ(s.controls[2].position, 0.7f);
  EXPECT_EQ(s.GetSegmentType(3), 1);
  EXPECT_EQ(s.GetSegmentType(4), -1);
  s.SetSegmentType(3, 4);
  EXPECT_EQ(s.GetSegmentType(3), 4);
  s.SetSegmentType(3, -1);
  EXPECT_EQ(s.GetSegmentType(3), -1);
  // Two left also shows that setting tile 3 twice replaced its control instead of adding another.
  EXPECT_EQ(s.controls.size(), 2u);
}

TEST(Segments, TypeLetters) {
  EXPECT_EQ(Segments::TypeToString(0), "A");
  EXPECT_EQ(Segments::TypeToString(2), "C");
  EXPECT_EQ(Segments::TypeToString(-1), "Auto");
  EXPECT_EQ(Segments::StringToType("C"), 2);
  EXPECT_EQ(Segments::StringToType("Auto"), -1);
}

}  // namespace
}  // namespace Kelvaro::Roadvex
