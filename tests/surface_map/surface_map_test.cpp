/*
 * Checks the surface map from outline to lookup: cutting outlines into triangles, building a tree
 * of quadrants over them, storing that tree as bytes, and the component that loads it. ByteWriter
 * assembles records by hand, so the reader is tested against known bytes and not only against what
 * Write produces. The lookup tests pass a fallback type that the map under test does not hold, so
 * a miss cannot pass for a hit. The map lies in x and z; the bounds that nodes call Y hold z.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "road_tools/surface/quorra.hpp"
#include "road_tools/surface/quorra_area.hpp"
#include "road_tools/surface/quorra_file.hpp"
#include "road_tools/surface/surface_type.hpp"

using namespace Kelvaro::Roadvex;
using Bytes = std::vector<std::uint8_t>;

namespace {
// Hand-assembles surface-map bytes field by field.
struct ByteWriter {
  Bytes b{0xEE};  // byte 0: skipped by readers, whatever it holds
  // Writes the low byte first by shifting, so the bytes come out the same whatever the host's byte
  // order. Going through an unsigned copy keeps the shifts of negative values well defined.
  ByteWriter& i32(std::int32_t v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(u >> s));
    return *this;
  }
  // Stores the float's bit pattern, not its rounded value, through the same low-byte-first path.
  ByteWriter& f32(float f) {
    std::int32_t i;
    std::memcpy(&i, &f, 4);
    return i32(i);
  }
  ByteWriter& u8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // The 40 bytes that open each record: id, depth, the bounds as min and max of each axis, then
  // the ids of the four children, where 0 stands for no child.
  ByteWriter& head(int id, int depth, float x0, float x1, float y0, float y1, int nw, int ne, int sw, int se) {
    return i32(id).i32(depth).f32(x0).f32(x1).f32(y0).f32(y1).i32(nw).i32(ne).i32(sw).i32(se);
  }
  // 25 bytes: three corners as x and z, with no height, then one byte for the surface type.
  ByteWriter& tri(float ax, float az, float bx, float bz, float cx, float cz, SurfaceType t) {
    return f32(ax).f32(az).f32(bx).f32(bz).f32(cx).f32(cz).u8(static_cast<std::uint8_t>(static_cast<int>(t)));
  }
};

// Root over [0, 10] x [0, 10] with two triangles (lower-left GRAVEL, upper-right SNOW), no indexes
// of its own; child 5 (NE quadrant of the root, covering everything) lists both.
Bytes handMadeMap() {
  // After its header the root holds a triangle count, the triangles and its index count. A child
  // holds no triangles, only an index count and positions in the root's list, so record 5 ends in
  // 2, 0, 1.
  ByteWriter w;
  w.head(1, 0, 0, 10, 0, 10, 0, 5, 0, 0)
      .i32(2)
      .tri(0, 0, 10, 0, 0, 10, SurfaceType::GRAVEL)
      .tri(10, 0, 10, 10, 0, 10, SurfaceType::SNOW)
      .i32(0);
  w.head(5, 1, 0, 10, 0, 10, 0, 0, 0, 0).i32(2).i32(0).i32(1);
  return w.b;
}

// Each cell is cut along one diagonal into two triangles of the same type and the same winding.
// The type steps by 1 along x and by 2 along z, modulo 8, so cells that share a side differ and a
// lookup that lands one cell off is noticed.
std::vector<QuorraTriangle> grid(int n, float cell) {
  std::vector<QuorraTriangle> out;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      float x = i * cell, z = j * cell;
      auto type = static_cast<SurfaceType>((i + 2 * j) % 8);
      out.push_back({{x, 0, z}, {x + cell, 0, z}, {x, 0, z + cell}, type});
      out.push_back({{x + cell, 0, z}, {x + cell, 0, z + cell}, {x, 0, z + cell}, type});
    }
  return out;
}
}  // namespace

TEST(SurfaceType, NamesRoundTrip) {
  // Takes both ends and an inner value of the two number ranges, 0 to 7 and 100 to 119. The checks
  // on 8 and 120 below take the first number past each range.
  for (int v : {0, 3, 7, 100, 107, 119}) {
    auto t = static_cast<SurfaceType>(v);
    EXPECT_EQ(ParseSurfaceType(SurfaceTypeName(t)), t) << v;
  }
  EXPECT_EQ(SurfaceTypeName(SurfaceType::RACETARMAC), "RACETARMAC");
  EXPECT_EQ(SurfaceTypeName(SurfaceType::CUSTOM07), "CUSTOM07");
  EXPECT_EQ(static_cast<int>(SurfaceType::CUSTOM20), 119);
  // Parsing ignores case, while the names given out are upper case.
  EXPECT_EQ(ParseSurfaceType("gravel"), SurfaceType::GRAVEL);
  EXPECT_FALSE(ParseSurfaceType("LAVA"));
  EXPECT_FALSE(IsSurfaceType(8));
  EXPECT_FALSE(IsSurfaceType(120));
}

TEST(QuorraNode, PointInTriangleAndItsEdges) {
  // (a, b, c) turns so that interior points test non-negative on all three edges; the reversed
  // order tests negative. A point on an edge has one zero test, which counts as not negative: it is
  // inside the first order only.
  const Vec3 a{0, 0, 0}, b{4, 0, 0}, c{0, 0, 4};
  const struct { Vec3 p; bool inABC, inACB; } cases[] = {
      {{1, 0, 1}, true, true},     {{2, 0, 0}, true, false},       {{2, 0, 2}, true, false},
      {{0, 0, 0}, true, false},    {{3, 0, 3}, false, false},      {{-0.01f, 0, 1}, false, false},
      {{1, 9, 1}, true, true},  // height is ignored
  };
  for (const auto& k : cases) {
    EXPECT_EQ(QuorraNode::IsPointInTriangle(k.p, a, b, c), k.inABC) << k.p.x << "," << k.p.z;
    EXPECT_EQ(QuorraNode::IsPointInTriangle(k.p, a, c, b), k.inACB) << "reversed " << k.p.x << "," << k.p.z;
  }
  // With three equal corners every edge has length zero, so each edge test is zero. The rule that
  // zero counts as not negative would accept every point, so this case has to be turned away
  // separately.
  EXPECT_FALSE(QuorraNode::IsPointInTriangle({5, 0, 5}, a, a, a)) << "a triangle without area holds nothing";
  QuorraNode n;
  n.minX = 0, n.maxX = 2, n.minY = -1, n.maxY = 1;
  // Bounds are inclusive: (2, 1) is the far corner itself, and 2.001 is already outside.
  EXPECT_TRUE(n.Contains(2, 1));
  EXPECT_FALSE(n.Contains(2.001f, 0));
  n.currentDepth = 3;
  // The text counts the indexes without following them; this node has no triangles 4 and 5 to look
  // up.
  n.triangleIndexes = {4, 5};
  EXPECT_EQ(n.ToString(), "depth: 3, triangles: 2");
}

TEST(QuorraArea, SquareIsReversedAndSplitInTwo) {
  std::vector<Vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 0, 1}};  // a repeated corner
  // Only the first four points are passed, as the fifth repeats the third. They run
  // counter-clockwise, which is why Triangulate has to reverse them.
  EXPECT_FALSE(QuorraArea::isClockwise({square.begin(), square.begin() + 4}));
  std::vector<Vec3> v;
  std::vector<int> t;
  QuorraArea::Triangulate(square, v, t);
  ASSERT_EQ(v.size(), 4u) << "equal points count once";
  EXPECT_EQ(v.front(), (Vec3{0, 0, 1})) << "reversed to clockwise";
  EXPECT_TRUE(QuorraArea::isClockwise(v));
  ASSERT_EQ(t.size(), 6u);
  // The two triangles cover the square: each interior point is in exactly one.
  for (Vec3 p : {Vec3{0.2f, 0, 0.3f}, Vec3{0.8f, 0, 0.6f}, Vec3{0.4f, 0, 0.9f}}) {
    // The sample points lie on neither diagonal of the square, so the count must be 1 whichever
    // way it was cut. A count of 0 would mean a gap and 2 an overlap.
    int hits = 0;
    for (std::size_t i = 0; i < t.size(); i += 3)
      hits += QuorraArea::isPointInTriangle(p, v[static_cast<std::size_t>(t[i])], v[static_cast<std::size_t>(t[i + 1])],
                                            v[static_cast<std::size_t>(t[i + 2])]);
    EXPECT_EQ(hits, 1);
  }
  // The strict test may depend on the order of the corners, so either order is accepted for the
  // inner point.
  EXPECT_TRUE(QuorraArea::collisionTrianglePoint({0, 0}, {0, 2}, {2, 0}, {0.5f, 0.5f}) ||
              QuorraArea::collisionTrianglePoint({0, 0}, {2, 0}, {0, 2}, {0.5f, 0.5f}));
  EXPECT_FALSE(QuorraArea::collisionTrianglePoint({0, 0}, {2, 0}, {0, 2}, {1, 0})) << "edges are not strictly inside";
  // 1 * 4 - 2 * 3 = -2.
  EXPECT_FLOAT_EQ(QuorraArea::determinant({1, 2}, {3, 4}), -2.0f);
}

TEST(QuorraArea, ConcaveOutlineCoversItsArea) {
  // An L: lookups through the built map agree with the outline.
  std::vector<Vec3> L{{0, 0, 0}, {0, 0, 20}, {10, 0, 20}, {10, 0, 10}, {20, 0, 10}, {20, 0, 0}};
  auto tris = QuorraArea::TrianglesOf(L, SurfaceType::SAND);
  // A simple outline of n corners cuts into n - 2 triangles, here 6 - 2 = 4.
  EXPECT_EQ(tris.size(), 4u);
  QuorraTree tree = QuorraFile::Build(tris);
  EXPECT_EQ(tree.Lookup({5, 0, 15}, SurfaceType::DIRT), SurfaceType::SAND);
  EXPECT_EQ(tree.Lookup({15, 0, 5}, SurfaceType::DIRT), SurfaceType::SAND);
  EXPECT_EQ(tree.Lookup({15, 0, 15}, SurfaceType::DIRT), SurfaceType::DIRT) << "the notch is not in the area";
  // Points on the seams between the area's triangles, and on its outline, belong to the area.
  for (Vec3 p : {Vec3{10, 0, 10}, Vec3{0, 0, 5}, Vec3{20, 0, 0}, Vec3{5, 0, 5}, Vec3{10, 0, 15}}) {
    EXPECT_EQ(tree.Lookup(p, SurfaceType::DIRT), SurfaceType::SAND) << p.x << "," << p.z;
  }
  // Whatever winding the outline had.
  std::vector<Vec3> square{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
  // The second pass walks the same square the other way round. (5, 5) is its centre, where both
  // diagonals cross, so the point sits on the seam whichever cut is chosen.
  for (int pass = 0; pass < 2; ++pass) {
    QuorraTree sq = QuorraFile::Build(QuorraArea::TrianglesOf(square, SurfaceType::MUD));
    EXPECT_EQ(sq.Lookup({5, 0, 5}, SurfaceType::DIRT), SurfaceType::MUD) << "on the diagonal, pass " << pass;
    std::reverse(square.begin(), square.end());
  }
}

TEST(QuorraArea, SmallOutlinesInMapCoordinatesKeepTheirWinding) {
  // A 2.6 m² triangle at Berlin's projected coordinates (about 1.5e6, 6.9e6), in both windings: the
  // float sum of its winding test came out 0 for one of them, and the area vanished.
  std::vector<Vec3> tri{{1492180.0f, 0, 6894562.0f}, {1492181.5f, 0, 6894560.5f}, {1492185.0f, 0, 6894560.5f}};
  for (int pass = 0; pass < 2; ++pass) {
    // Starts at the opposite of the expected answer, here and in the crossing case below, so the
    // check passes only if TrianglesOf really writes the flag.
    bool whole = false;
    const auto tris = QuorraArea::TrianglesOf(tri, SurfaceType::SAND, &whole);
    ASSERT_EQ(tris.size(), 1u) << "pass " << pass;
    EXPECT_TRUE(whole);
    EXPECT_EQ(QuorraFile::Build(tris).Lookup({1492182.0f, 0, 6894561.0f}, SurfaceType::DIRT), SurfaceType::SAND);
    std::reverse(tri.begin(), tri.end());
  }
  bool whole = true;
  // The sides (0, 0)-(4, 4) and (4, 0)-(0, 4) cross at (2, 2).
  QuorraArea::TrianglesOf({{0, 0, 0}, {4, 0, 4}, {4, 0, 0}, {0, 0, 4}}, SurfaceType::SAND, &whole);
  EXPECT_FALSE(whole) << "a figure eight cannot be cut whole";
}

TEST(QuorraFile, ReadsHandMadeBytesAndLinksChildren) {
  QuorraTree tree = QuorraFile::Read(handMadeMap());
  ASSERT_EQ(tree.nodes.size(), 2u);
  QuorraNode* root = tree.root();
  ASSERT_EQ(root->triangles.size(), 2u);
  // The bytes carry only x and z; the height comes back as 0.
  EXPECT_EQ(root->triangles[1].b, (Vec3{10, 0, 10}));
  // The list owns the nodes in file order, and NE and baseNode are plain pointers into it, valid
  // only as long as the tree lives.
  EXPECT_EQ(root->NE, tree.nodes[1].get());
  EXPECT_EQ(root->NW, nullptr);
  EXPECT_EQ(tree.nodes[1]->baseNode, root);
  // The highest id read is 5, so the counter must have moved past it or new nodes would repeat
  // ids. It is static and other tests may have raised it further, hence "at least".
  EXPECT_GE(QuorraNode::idCounter, 6);
  EXPECT_EQ(tree.Lookup({2, 0, 2}, SurfaceType::DIRT), SurfaceType::GRAVEL);
  EXPECT_EQ(tree.Lookup({8, 0, 8}, SurfaceType::DIRT), SurfaceType::SNOW);
  // On the shared edge the first triangle listed wins.
  EXPECT_EQ(tree.Lookup({5, 0, 5}, SurfaceType::DIRT), SurfaceType::GRAVEL);
  EXPECT_EQ(tree.Lookup({11, 0, 5}, SurfaceType::MUD), SurfaceType::MUD);

  // A child that comes before its parent is never linked.
  ByteWriter w;
  // The root names no children and lists no indexes. The GRAVEL triangle covers (1, 1), yet the
  // lookup falls back to DIRT, because a triangle is found only through a list that the walk down
  // from the root reaches.
  w.head(1, 0, 0, 10, 0, 10, 0, 0, 0, 0).i32(1).tri(0, 0, 10, 0, 0, 10, SurfaceType::GRAVEL).i32(0);
  w.head(7, 1, 0, 10, 0, 10, 0, 0, 0, 0).i32(1).i32(0);
  // Names node 7 as its NW child, but that record has already gone by, so the link stays null
  // without an error.
  w.head(3, 1, 0, 10, 0, 10, 7, 0, 0, 0).i32(0);
  QuorraTree late = QuorraFile::Read(w.b);
  ASSERT_EQ(late.nodes.size(), 3u);
  EXPECT_EQ(late.nodes[2]->NW, nullptr);
  EXPECT_EQ(late.Lookup({1, 0, 1}, SurfaceType::DIRT), SurfaceType::DIRT);
}

TEST(QuorraFile, BuiltTreeRespectsLimitsAndRoundTrips) {
  auto tris = grid(16, 4.0f);  // 512 triangles over 64 x 64
  QuorraTree tree = QuorraFile::Build(tris);
  // A root and four children make five nodes, so more than five proves that at least one quadrant
  // was split again.
  ASSERT_GT(tree.nodes.size(), 5u);
  for (const auto& n : tree.nodes) {
    EXPECT_LE(n->currentDepth, QuorraNode::maxDepth);
    // A node at the depth limit cannot be split further, so it may hold more than maxTriangles.
    if (n->currentDepth < QuorraNode::maxDepth) {
      EXPECT_LE(n->triangleCount(), QuorraNode::maxTriangles);
    }
  }
  Bytes bytes = QuorraFile::Write(tree);
  QuorraTree back = QuorraFile::Read(bytes);
  ASSERT_EQ(back.nodes.size(), tree.nodes.size());
  // Comparing the bytes covers every stored field at once, including the order of the nodes and of
  // their indexes.
  EXPECT_EQ(QuorraFile::Write(back), bytes);
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      auto want = static_cast<SurfaceType>((i + 2 * j) % 8);
      // In a 4 x 4 cell the diagonal is where the offsets add up to 4: (1, 1) falls in the first
      // triangle and (3, 3) in the second, so all 512 triangles are looked up once.
      for (Vec3 p : {Vec3{i * 4 + 1.0f, 0, j * 4 + 1.0f}, Vec3{i * 4 + 3.0f, 0, j * 4 + 3.0f}}) {
        ASSERT_EQ(back.Lookup(p, SurfaceType::CUSTOM01), want) << p.x << "," << p.z;
      }
    }
  EXPECT_EQ(back.Lookup({-1, 0, 5}, SurfaceType::CUSTOM01), SurfaceType::CUSTOM01);

  // Many small triangles in one spot of a large map: the tree goes down to the depth limit there
  // and no further.
  std::vector<QuorraTriangle> crowd;
  for (int k = 0; k < 60; ++k) {
    // Lays the triangles out in rows of eight, 0.01 apart: k = 10 lands in column 2 of row 1, at
    // (100.02, 100.01).
    float x = 100.0f + static_cast<float>(k % 8) * 0.01f, z = 100.0f + static_cast<float>(k / 8) * 0.01f;
    crowd.push_back({{x, 0, z}, {x + 0.01f, 0, z}, {x, 0, z + 0.01f}, SurfaceType::MUD});
  }
  // Covers the crowd as well as half of the map. The crowd stands earlier in the list, so the
  // lookup inside it below must still give MUD.
  crowd.push_back({{0, 0, 0}, {1000, 0, 0}, {0, 0, 1000}, SurfaceType::GRASS});
  crowd.push_back({{1000, 0, 1000}, {1000, 0, 999}, {999, 0, 1000}, SurfaceType::SNOW});
  QuorraTree deep = QuorraFile::Build(crowd);
  int maxDepth = 0;
  for (const auto& n : deep.nodes) maxDepth = std::max(maxDepth, n->currentDepth);
  EXPECT_EQ(maxDepth, QuorraNode::maxDepth);
  EXPECT_EQ(deep.Lookup({500, 0, 100}, SurfaceType::DIRT), SurfaceType::GRASS);
  EXPECT_EQ(deep.Lookup({100.003f, 0, 100.002f}, SurfaceType::DIRT), SurfaceType::MUD);
  EXPECT_EQ(deep.Lookup({999.9f, 0, 999.9f}, SurfaceType::DIRT), SurfaceType::SNOW);

  // A fan of long triangles meeting in one corner: the nodes at the hub stay leaves instead of
  // repeating the whole list at every level.
  std::vector<QuorraTriangle> fan;
  for (int k = 0; k < 400; ++k) {
    // Each sliver spans 1.5 / 400 = 0.00375 radians, and all 400 touch the origin. Splitting there
    // cannot thin out the list, since the quadrant at the corner touches every one of them again.
    float a0 = 1.5f * static_cast<float>(k) / 400.0f, a1 = 1.5f * static_cast<float>(k + 1) / 400.0f;
    fan.push_back({{0, 0, 0}, {100 * std::cos(a0), 0, 100 * std::sin(a0)}, {100 * std::cos(a1), 0, 100 * std::sin(a1)},
                   SurfaceType::SAND});
  }
  QuorraTree hub = QuorraFile::Build(fan);
  EXPECT_LT(hub.nodes.size(), 2000u);
  EXPECT_EQ(hub.Lookup({50, 0, 50}, SurfaceType::DIRT), SurfaceType::SAND);
  EXPECT_EQ(hub.Lookup({0.5f, 0, 0.1f}, SurfaceType::DIRT), SurfaceType::SAND);
  // Within the root's bounds but about 140 from the hub, beyond the fan's radius of 100.
  EXPECT_EQ(hub.Lookup({99, 0, 99}, SurfaceType::DIRT), SurfaceType::DIRT);
}

TEST(QuorraFile, PointInRootButInNoLeafFallsBack) {
  // Two far-apart triangles: the quadrants between them hold nothing.
  std::vector<QuorraTriangle> tris;
  for (int k = 0; k < 30; ++k) {
    float o = static_cast<float>(k) * 0.01f;
    tris.push_back({{o, 0, 0}, {o + 1, 0, 0}, {o, 0, 1}, SurfaceType::TARMAC});
  }
  // Stretches the root to [0, 100] on both axes. (50, 50) therefore passes the root's bounds
  // check, and the miss has to be found further down the tree.
  tris.push_back({{99, 0, 99}, {100, 0, 99}, {100, 0, 100}, SurfaceType::GRASS});
  QuorraTree tree = QuorraFile::Build(tris);
  ASSERT_TRUE(tree.root()->Contains(50, 50));
  EXPECT_EQ(tree.Lookup({50, 0, 50}, SurfaceType::SNOW), SurfaceType::SNOW);
  EXPECT_EQ(tree.Lookup({0.2f, 0, 0.2f}, SurfaceType::SNOW), SurfaceType::TARMAC);
}

TEST(QuorraFile, TruncatedAndGarbageInputGiveClearErrors) {
  // Without even the skipped byte, or with nothing after it, there is no record to read; that
  // counts as an empty map, not as an error.
  EXPECT_TRUE(QuorraFile::Read(Bytes{}).nodes.empty());
  EXPECT_TRUE(QuorraFile::Read(Bytes{0x01}).nodes.empty()) << "one byte: no tree";

  const Bytes good = handMadeMap();
  // Every cut inside a record is an error; never a read past the end.
  const std::size_t firstRecordEnd = 1 + 40 + 4 + 2 * 25 + 4;
  for (std::size_t len = 2; len < good.size(); ++len) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len));
    // A cut here leaves a whole root and nothing else. It still names child 5, which no longer
    // exists, and that alone is no error.
    if (len == firstRecordEnd) {
      EXPECT_EQ(QuorraFile::Read(cut).nodes.size(), 1u);
      continue;
    }
    EXPECT_THROW(QuorraFile::Read(cut), QuorraFormatError) << len;
  }
  try {
    // 60 bytes reach past the count at byte 45 and stop 15 bytes into the first triangle, so the
    // message can already name the 2 triangles it expected.
    QuorraFile::Read(Bytes(good.begin(), good.begin() + 60));
    ADD_FAILURE();
  } catch (const QuorraFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("2 triangles"), std::string::npos) << e.what();
  }

  // Each broken entry fails at one field, and the message must name it. The huge count has no data
  // behind it: running out of memory while making room would be a different exception, which the
  // catch below does not take. Type 42 lies in the gap between the two number ranges.
  const struct { Bytes bytes; const char* mention; } garbage[] = {
      {ByteWriter{}.head(1, 0, 0, 1, 0, 1, 0, 0, 0, 0).i32(0x7fffffff).b, "2147483647 triangles"},
      {ByteWriter{}.head(1, 0, 0, 1, 0, 1, 0, 0, 0, 0).i32(-3).b, "negative"},
      {ByteWriter{}.head(1, 0, 0, 1, 0, 1, 0, 0, 0, 0).i32(0).i32(-1).b, "negative index count"},
      {ByteWriter{}.head(1, 0, 0, 1, 0, 1, 0, 0, 0, 0).i32(0).i32(1).i32(0).b, "lists triangle 0 of 0"},
      {ByteWriter{}.head(1, 0, 0, 1, 0, 1, 0, 0, 0, 0).i32(1).tri(0, 0, 1, 0, 0, 1, SurfaceType::DIRT).i32(0).b,
       ""},  // valid, checked below
      {ByteWriter{}.head(1, 2, 0, 1, 0, 1, 0, 0, 0, 0).i32(0).b, "not a root"},
      {ByteWriter{}.head(1, 0, 0, 1, 0, 1, 0, 0, 0, 0).i32(1).f32(0).f32(0).f32(1).f32(0).f32(0).f32(1).u8(42).i32(0).b,
       "unknown surface type 42"},
  };
  for (const auto& g : garbage) {
    if (!*g.mention) {
      EXPECT_EQ(QuorraFile::Read(g.bytes).nodes.size(), 1u);
      continue;
    }
    try {
      QuorraFile::Read(g.bytes);
      ADD_FAILURE() << g.mention;
    } catch (const QuorraFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(g.mention), std::string::npos) << e.what();
    }
  }
  Bytes second = handMadeMap();
  ByteWriter tail;
  tail.head(9, 0, 0, 1, 0, 1, 0, 0, 0, 0).i32(0).i32(0);
  // Leaves out the writer's own skipped byte, so that the new record follows directly on the last
  // one. Its depth of 0 makes it a second root.
  second.insert(second.end(), tail.b.begin() + 1, tail.b.end());
  EXPECT_THROW(QuorraFile::Read(second), QuorraFormatError) << "a second root";
}

TEST(Quorra, ComponentLoadsLooksUpAndKeepsDefaultsOnBadData) {
  // Keeps the errors provoked below out of the test output; the last line turns the echo on again.
  roadvex::platform::Log::setEchoToStderr(false);
  roadvex::platform::Engine engine;
  auto* obj = engine.createObject("Surface");
  auto* q = obj->addComponent<Quorra>();
  EXPECT_EQ(q->GetSurfaceType({1, 0, 1}), SurfaceType::DIRT) << "no asset";
  // A map of one byte holds no tree, so Init leaves quadTree null and lookups give defaultSurface.
  q->quorra = std::make_shared<Bytes>(Bytes{0x01});
  q->Init();
  EXPECT_EQ(q->quadTree, nullptr);
  q->defaultSurface = SurfaceType::GRASS;
  EXPECT_EQ(q->GetSurfaceType({1, 0, 1}), SurfaceType::GRASS);

  q->quorra = std::make_shared<Bytes>(handMadeMap());
  engine.runFrame(1.0f / 60.0f);  // start: Init and Visualise
  ASSERT_NE(q->quadTree, nullptr);
  EXPECT_EQ(q->GetSurfaceType({8, 3, 8}), SurfaceType::SNOW);
  // Outside the root, so the default set above answers.
  EXPECT_EQ(q->GetSurfaceType({20, 0, 8}), SurfaceType::GRASS);
  // Three entries for each of the two triangles: GRAVEL's start at 0 and SNOW's at 3.
  ASSERT_EQ(q->visualisation.size(), 6u);
  EXPECT_EQ(q->visualisation[0].color, (roadvex::platform::Color{1, 0.92f, 0.016f}));
  EXPECT_EQ(q->visualisation[3].color, (roadvex::platform::Color{1, 0, 1}));
  EXPECT_EQ(Quorra::DebugColor(SurfaceType::TARMAC), (roadvex::platform::Color{1, 0, 0}));

  Bytes broken = handMadeMap();
  // Cuts into the last index of the child. Init must drop the tree loaded before as well: (8, 8)
  // was SNOW and now gives the default.
  broken.resize(broken.size() - 3);
  q->quorra = std::make_shared<Bytes>(broken);
  q->Init();
  EXPECT_EQ(q->quadTree, nullptr);
  EXPECT_NE(q->lastError().find("truncated"), std::string::npos);
  EXPECT_EQ(q->GetSurfaceType({8, 0, 8}), SurfaceType::GRASS);
  roadvex::platform::Log::setEchoToStderr(true);
}

TEST(QuorraArea, CreationFillsMarkersAndGeneratesFromThem) {
  roadvex::platform::Engine engine;
  auto* obj = engine.createObject("Area");
  obj->transform().setPosition({100, 0, 0});
  auto* area = obj->addComponent<QuorraArea>();
  area->surfaceType = SurfaceType::GRAVEL;
  auto* markers = area->m_markers.get();
  ASSERT_NE(markers, nullptr);
  ASSERT_EQ(markers->transform().childCount(), 3);
  // The first two markers lie on a circle of radius 10, a third of a turn apart: (-10, 0) and (10
  // cos 60°, -10 sin 60°) = (5, -8.66).
  auto p0 = markers->transform().child(0)->localPosition();
  auto p1 = markers->transform().child(1)->localPosition();
  EXPECT_NEAR(p0.x, -10, 1e-4f);
  EXPECT_NEAR(p1.x, 5, 1e-4f);
  EXPECT_NEAR(p1.z, -8.66f, 1e-2f);
  auto tris = area->Triangles();
  ASSERT_EQ(tris.size(), 1u);
  EXPECT_EQ(tris[0].type, SurfaceType::GRAVEL);
  // In local coordinates the triangle would span x from -10 to 5 and miss this point; moved by the
  // object's position it spans 90 to 105.
  EXPECT_TRUE(QuorraNode::IsPointInTriangle({100, 0, 0}, tris[0].a, tris[0].b, tris[0].c)) << "world positions";

  // An area whose markers object already holds two children gets one more.
  auto* other = engine.createObject("Other");
  auto* mk = engine.createObject("Markers", &other->transform());
  engine.createObject("M1", &mk->transform());
  engine.createObject("M2", &mk->transform());
  other->addComponent<QuorraArea>();
  // Topped up to three, the fewest corners an outline can have; adding a full new set would make
  // five.
  EXPECT_EQ(mk->transform().childCount(), 3);
}
