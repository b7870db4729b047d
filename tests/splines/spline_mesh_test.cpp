/*
 * Checks with hand-computed numbers how outlines become meshes. The first tests cut 2D outlines
 * into clockwise triangles and add up their areas, so a gap or overlap shows as a wrong sum. The
 * next ones turn a closed curve into 14 vertices a curve point, indexed as side strips first and
 * an optional cap after them, and write the result as OBJ text. The last drives the components in
 * an engine: the spline is recalculated before the mesh component is added, because adding it
 * builds the mesh at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "track/splines/spline_mesh_builder.hpp"
#include "track/splines/spline_types.hpp"
#include "track/splines/zel_spline_mesh_components.hpp"
#include "track/splines/zel_spline_script.hpp"
#include "track/splines/zel_triangulator.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::kPi;
using roadvex::platform::Vec2;

namespace {
// Signed doubled area of triangle (a, b, c) in x-y: negative for clockwise.
float cross(const std::vector<Vec2>& p, int a, int b, int c) {
  // Subtracting corner a first keeps the products small: for corners near 2e6 the differences are
  // at most 2, so float does not lose them in products of about 4e12.
  return Vec2::cross(p[static_cast<std::size_t>(b)] - p[static_cast<std::size_t>(a)],
                     p[static_cast<std::size_t>(c)] - p[static_cast<std::size_t>(a)]);
}

// Runs counter-clockwise from (r, 0) and leaves the outline unclosed: with n = 12 the step is 30
// degrees and the last point lies at 330.
std::vector<Vec3> circle(int n, float r) {
  std::vector<Vec3> c;
  for (int i = 0; i < n; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
    c.push_back({r * std::cos(a), r * std::sin(a), 0.0f});
  }
  return c;
}
}  // namespace

TEST(ZelTriangulator, SquareEitherWayGivesTwoClockwiseTrianglesCoveringIt) {
  const std::vector<Vec2> ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<Vec2> cw{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (const auto& square : {ccw, cw}) {
    ZelTriangulator t(square);
    auto idx = t.Triangulate();
    ASSERT_EQ(idx.size(), 6u);
    float covered = 0;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      float c = cross(square, idx[i], idx[i + 1], idx[i + 2]);
      EXPECT_LT(c, 0.0f) << "triangles come out clockwise (front faces of the engine)";
      // c is twice the area and negative, so -0.5 * c is positive: each half of the unit square
      // has c = -1 and adds 0.5.
      covered += -0.5f * c;
    }
    EXPECT_FLOAT_EQ(covered, 1.0f);
  }
  EXPECT_FLOAT_EQ(ZelTriangulator(ccw).Area(), 1.0f);
  EXPECT_FLOAT_EQ(ZelTriangulator(cw).Area(), -1.0f);
  ZelTriangulator t(cw);
  t.Triangulate();
  EXPECT_FLOAT_EQ(t.area, -1.0f);
}

TEST(ZelTriangulator, ConcaveAndDegenerateInputs) {
  // An L shape: six corners, four triangles, total area 3.
  std::vector<Vec2> L{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  auto idx = ZelTriangulator(L).Triangulate();
  ASSERT_EQ(idx.size(), 12u);
  float covered = 0;
  for (std::size_t i = 0; i < idx.size(); i += 3) covered += -0.5f * cross(L, idx[i], idx[i + 1], idx[i + 2]);
  EXPECT_FLOAT_EQ(covered, 3.0f);
  EXPECT_TRUE(ZelTriangulator(std::vector<Vec2>{{0, 0}, {1, 1}}).Triangulate().empty());
}

TEST(ZelTriangulator, ClosedRingsAndOutlinesFarFromTheOrigin) {
  // A square whose first corner is repeated at the end, and a 2 x 1 outline about 2e6 units out:
  // its area, summed in float, drowned in the rounding of the 4e12 products.
  const std::vector<Vec2> ring{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  // Five separate corners would give three triangles, 9 indices; 6 means the repeated corner adds
  // no triangle of its own.
  EXPECT_EQ(ZelTriangulator(ring).Triangulate().size(), 6u);
  // Floats near 2e6 are 0.125 apart, so the steps of 0.5, 1 and 2 below are exact and the outline
  // itself carries no rounding.
  const float x = 2000000.0f, y = 2000000.0f;
  const std::vector<Vec2> far{{x, y}, {x + 2, y}, {x + 2, y + 1}, {x + 1, y + 0.5f}, {x, y + 1}};
  ZelTriangulator t(far);
  // The 2 x 1 rectangle less its notch, a triangle of base 2 and height 0.5: 2 - 0.5 = 1.5.
  EXPECT_FLOAT_EQ(t.Area(), 1.5f);
  auto idx = t.Triangulate();
  ASSERT_EQ(idx.size(), 9u);
  float covered = 0;
  for (std::size_t i = 0; i < idx.size(); i += 3) covered += -0.5f * cross(far, idx[i], idx[i + 1], idx[i + 2]);
  EXPECT_FLOAT_EQ(covered, 1.5f) << "no triangle outside the outline";
}

TEST(ZelTriangulator, SelfIntersectingPolygonStopsWithPartialCap) {
  // A bow tie with an extra corner: the crossing leaves ears that cannot be cut.
  std::vector<Vec2> p{{0, 0}, {4, 4}, {4, 0}, {0, 4}, {-1, 2}};
  auto idx = ZelTriangulator(p).Triangulate();
  EXPECT_EQ(idx.size() % 3, 0u);
  EXPECT_LT(idx.size(), 3u * (p.size() - 2)) << "not every ear can be cut";
  EXPECT_GT(idx.size(), 0u) << "the ears found before the budget ran out are kept";
  for (int i : idx) EXPECT_LT(static_cast<std::size_t>(i), p.size());
}

TEST(ZelTriangulator, InsideTriangleCountsEdges) {
  Vec2 A{0, 0}, B{2, 0}, C{0, 2};  // counter-clockwise
  EXPECT_TRUE(ZelTriangulator::InsideTriangle(A, B, C, {0.5f, 0.5f}));
  // On edge AB, and next the corner A itself: touching the border counts as inside. The last point
  // has x + y = 3, beyond the slanted edge where x + y = 2.
  EXPECT_TRUE(ZelTriangulator::InsideTriangle(A, B, C, {1, 0}));
  EXPECT_TRUE(ZelTriangulator::InsideTriangle(A, B, C, {0, 0}));
  EXPECT_FALSE(ZelTriangulator::InsideTriangle(A, B, C, {1.5f, 1.5f}));
}

TEST(SplineMeshBuilder, RotationDiffStaysInHalfOpenRange) {
  const struct { float a, b, want; } cases[] = {
      {kPi / 2, 0, kPi / 2}, {-3, 3, 2 * kPi - 6}, {3, -3, 6 - 2 * kPi}, {kPi, 0, kPi}, {0, kPi, kPi}, {1, 1, 0},
  };
  // The result is a - b brought into (-pi, pi] by a whole turn: -3 - 3 = -6 becomes about 0.283,
  // and 0 - pi becomes +pi, since the lower end is left out.
  for (const auto& c : cases) EXPECT_NEAR(SplineMeshBuilder::RotationDiff(c.a, c.b), c.want, 1e-5f) << c.a << " " << c.b;
}

TEST(SplineMeshBuilder, CountsPerKind) {
  const int n = 12;
  auto curve = circle(n, 5.0f);
  const struct { SplineMeshKind kind; bool capped; } kinds[] = {
      {SplineMeshKind::Slab, true}, {SplineMeshKind::Flare, true}, {SplineMeshKind::Wall, false}};
  for (const auto& k : kinds) {
    SplineMeshShape shape;
    shape.kind = k.kind;
    shape.depth = 1;
    shape.height = 2;
    auto mesh = SplineMeshBuilder::Build(curve, shape);
    ASSERT_EQ(mesh.vertices.size(), 14u * n);
    ASSERT_EQ(mesh.uvs.size(), mesh.vertices.size());
    ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
    const auto& tris = mesh.triangles();
    std::size_t strips = SplineMeshBuilder::StripIndexCount(n);
    EXPECT_EQ(strips, 18u * n);
    // For n = 12 the strips take 216 indices and come first; a cap appends 3 * (12 - 2) = 30 more,
    // starting at index 216.
    ASSERT_EQ(tris.size(), strips + (k.capped ? 3u * (n - 2) : 0u));
    std::unordered_set<std::uint32_t> used;
    for (std::size_t i = 0; i < strips; ++i) {
      // Each curve point owns 14 consecutive vertices, so index % 14 is the place within its ring:
      // index 31 is place 3 of ring 2.
      EXPECT_NE(tris[i] % 14, 0u);
      EXPECT_NE(tris[i] % 14, 13u);
      used.insert(tris[i] % 14);
    }
    EXPECT_EQ(used.size(), 12u) << "strips use ring vertices 1 to 12";
    for (std::size_t i = strips; i < tris.size(); ++i) {
      EXPECT_EQ(tris[i] % 14, 0u) << "the cap joins ring vertices 0";
      EXPECT_LT(tris[i], mesh.vertices.size());
    }
  }
}

TEST(SplineMeshBuilder, RingVerticesFollowTheCorner) {
  // Counter-clockwise unit square; corner 0 at the origin has its bisector pointing inward.
  std::vector<Vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const float b = 0.1f, D = 0.5f, s = 0.3f;
  const float inv = 1.0f / std::sqrt(2.0f);
  SplineMeshShape slab{SplineMeshKind::Slab, b, D, 0, 0, 0};
  auto m = SplineMeshBuilder::Build(square, slab);
  // Corner 0's bisector is (1, 1) / sqrt(2), so moving b = 0.1 along it shifts x and y by 0.0707
  // each.
  EXPECT_NEAR(m.vertices[0].x, b * inv, 1e-5f);
  EXPECT_NEAR(m.vertices[0].y, b * inv, 1e-5f);
  EXPECT_NEAR(m.vertices[0].z, -D, 1e-6f);
  EXPECT_EQ(m.vertices[1], (Vec3{0, 0, b - D}));
  // Still ring 0, yet at the next corner (1, 0): one ring holds both ends of the side it spans.
  EXPECT_EQ(m.vertices[4], (Vec3{1, 0, b - D}));
  EXPECT_NEAR(m.vertices[12].x, 1 - b * inv, 1e-5f) << "the next corner's bisector";
  EXPECT_NEAR(m.vertices[12].z, D, 1e-6f);

  SplineMeshShape flare{SplineMeshKind::Flare, b, D, s, 0, 0};
  m = SplineMeshBuilder::Build(square, flare);
  EXPECT_NEAR(m.vertices[0].x, -b * inv, 1e-5f);
  EXPECT_NEAR(m.vertices[0].z, -b, 1e-6f);
  EXPECT_NEAR(m.vertices[10].x, (s + b) * inv, 1e-5f);
  EXPECT_NEAR(m.vertices[10].z, 2 * D, 1e-6f);

  SplineMeshShape wall{SplineMeshKind::Wall, 0, 0, 0, 0.2f, 3.0f};
  m = SplineMeshBuilder::Build(square, wall);
  // The wall reaches from z = -3 here to 3 at vertex 13, twice the given 3.0 in total.
  EXPECT_EQ(m.vertices[5], (Vec3{0, 0, -3}));
  EXPECT_NEAR(m.vertices[13].z, 3.0f, 1e-6f);
  EXPECT_NEAR(m.vertices[3].x, -0.2f * inv, 1e-5f);

  // Texture coordinate of vertex 0: the curve point / 30, offset into world space.
  m = SplineMeshBuilder::Build(square, slab, {30, 60, 0});
  // Vertex 14 is place 0 of ring 1, whose curve point is (1, 0): (1 + 30) / 30 and (0 + 60) / 30.
  // The vertex's own shift along the bisector does not enter.
  EXPECT_FLOAT_EQ(m.uvs[14].x, 31.0f / 30.0f);
  EXPECT_FLOAT_EQ(m.uvs[14].y, 2.0f);
}

TEST(SplineMeshBuilder, ObjHasEveryVertexAndFace) {
  SplineMeshShape shape;
  shape.depth = 1;
  auto mesh = SplineMeshBuilder::Build(circle(8, 2), shape);
  std::ostringstream out;
  SplineMeshBuilder::WriteObj(mesh, out);
  std::istringstream in(out.str());
  std::string line;
  std::size_t v = 0, f = 0;
  bool firstFace = true;
  while (std::getline(in, line)) {
    // The blank after the letter keeps vt and vn lines out of the vertex count.
    if (line.rfind("v ", 0) == 0) ++v;
    if (line.rfind("f ", 0) == 0) {
      ++f;
      if (firstFace) {
        // Reversed order and 1-based: engine triangle (a, b, c) becomes (a, c, b).
        const auto& t = mesh.triangles();
        std::string want = "f " + std::to_string(t[0] + 1) + "/" + std::to_string(t[0] + 1) + "/" +
                           std::to_string(t[0] + 1) + " " + std::to_string(t[2] + 1);
        EXPECT_EQ(line.rfind(want, 0), 0u) << line;
        firstFace = false;
      }
    }
  }
  EXPECT_EQ(v, mesh.vertices.size());
  EXPECT_EQ(f, mesh.triangleCount());
}

TEST(SplineValueTypes, Vector2SConvertsComparesAndHashes) {
  Vector2S a(Vec2{2, 3});
  Vec2 back = a;
  EXPECT_EQ(back, (Vec2{2, 3}));
  EXPECT_EQ(a, Vector2S(2, 3));
  EXPECT_FALSE(a == Vector2S(3, 2));
  // The hash is that of the product 2 * 3, so (3, 2) hashes alike while comparing unequal: a
  // collision the set has to settle with ==.
  EXPECT_EQ(a.hash(), std::hash<float>{}(6.0f));
  std::unordered_set<Vector2S> set{a, Vector2S(2, 3), Vector2S(1, 1)};
  EXPECT_EQ(set.size(), 2u);
}

TEST(SplineMeshComponents, BuildOnCreationAndHandMeshToRendererAndCollider) {
  roadvex::platform::Engine engine;
  auto* obj = engine.createObject("Island");
  auto* spline = obj->addComponent<ZelSplineScript>();
  spline->loop = true;
  spline->points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  // Four points times four segments give 16 curve points, hence the 14 * 16 = 224 vertices below.
  spline->smoothSegments = 4;
  spline->RecalculateSpline();
  auto* collider = obj->addComponent<roadvex::platform::MeshCollider>();
  auto* flare = obj->addComponent<ZelSplineMesh>();
  auto* renderer = obj->getComponent<roadvex::platform::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->mesh(), nullptr);
  EXPECT_EQ(renderer->mesh()->vertices.size(), 14u * 16u);
  EXPECT_EQ(collider->mesh().vertices.size(), 14u * 16u);
  EXPECT_EQ(flare->mesh->triangles().size(), 18u * 16u + 3u * 14u);

  // A changed spline rebuilds late in the frame.
  std::uint64_t revision = renderer->meshRevision();
  // No frame runs before the checks, so SetPath itself has to rebuild: 3 points times 4 segments
  // are 12 curve points, 168 vertices.
  flare->SetPath({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}});
  EXPECT_EQ(renderer->mesh()->vertices.size(), 14u * 12u);
  EXPECT_GT(renderer->meshRevision(), revision);

  auto* wallObj = engine.createObject("Wall");
  auto* wallSpline = wallObj->addComponent<ZelSplineScript>();
  wallSpline->points = {{0, 0, 0}, {5, 0, 0}};
  wallSpline->RecalculateSpline();
  auto* wall = wallObj->addComponent<ZelSplineMeshWall>();
  engine.runFrame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(wall->width, 0.1f) << "a zero width becomes 0.1 at start";
  // Two points give 16 curve points here, 8 segments each, so the strips alone take 288 indices.
  EXPECT_EQ(wall->mesh->triangles().size(), 18u * 16u) << "walls have no cap";
}
