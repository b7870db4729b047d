#include "app/scenes/world_chunks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "app/scenes/world_builder.hpp"
#include "app/scenes/world_theme.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "presentation/scene_path.hpp"
#include "support/temp_dir.hpp"

namespace roadvex::app {
namespace {
using platform::Color;
using platform::MeshData;
using platform::Vec3;

// One triangle as its three corners' positions and colours, in order, for comparing meshes.
using Corner = std::tuple<float, float, float, float, float, float>;
using Triangle = std::vector<Corner>;

std::vector<Triangle> triangles(const MeshData& m, std::size_t submesh) {
  std::vector<Triangle> out;
  const auto& s = m.submeshes[submesh];
  for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
    Triangle t;
    for (std::size_t k = 0; k < 3; ++k) {
      const Vec3& p = m.vertices[s[i + k]];
      const Color& c = m.colors[s[i + k]];
      t.emplace_back(p.x, p.y, p.z, c.r, c.g, c.b);
    }
    out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A strip of quads 300 m long crossing several cells, two sub-meshes, one bad triangle.
MeshData strip() {
  MeshData m;
  m.submeshes.resize(2);
  for (int i = 0; i < 60; ++i) {
    const float z = static_cast<float>(i) * 5.0f - 100.0f;
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (Vec3 p : {Vec3{-3, 0, z}, Vec3{-3, 0, z + 5}, Vec3{3, 0, z + 5}, Vec3{3, 0, z}}) {
      m.vertices.push_back(p);
      m.normals.push_back(Vec3::up());
      m.colors.push_back(Color{static_cast<float>(i) / 60.0f, 0.5f, 0.25f, 1});
    }
    auto& s = m.submeshes[static_cast<std::size_t>(i % 2)];
    s.insert(s.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m.submeshes[0].insert(m.submeshes[0].end(), {0, 1, 9999});
  return m;
}

TEST(WorldChunksTest, PiecesTogetherHoldEveryTriangleOnceEachInItsOwnCell) {
  const MeshData whole = strip();
  const float cell = 80;
  const std::vector<MeshData> pieces = splitIntoCells(whole, cell);
  ASSERT_GE(pieces.size(), 4u);
  MeshData joined;
  for (const MeshData& p : pieces) {
    ASSERT_EQ(p.submeshes.size(), 2u);
    EXPECT_EQ(p.normals.size(), p.vertices.size());
    EXPECT_EQ(p.colors.size(), p.vertices.size());
    // Every piece's triangles have their centroids in one cell.
    long cellZ = 0;
    bool first = true;
    for (const auto& s : p.submeshes)
      for (std::size_t i = 0; i + 2 < s.size(); i += 3) {
        float z = (p.vertices[s[i]].z + p.vertices[s[i + 1]].z + p.vertices[s[i + 2]].z) / 3;
        long c = static_cast<long>(std::floor(z / cell));
        if (first) cellZ = c;
        first = false;
        EXPECT_EQ(c, cellZ);
      }
    appendMesh(joined, p);
  }
  MeshData valid = whole;
  valid.submeshes[0].resize(valid.submeshes[0].size() - 3);  // the triangle past the vertices goes
  for (std::size_t s = 0; s < 2; ++s) EXPECT_EQ(triangles(joined, s), triangles(valid, s)) << "sub-mesh " << s;
}

// Pieces come by cell (x first, then z), each with its triangles in the mesh's order; the same
// whether the cells form a small grid or lie too far apart for one.
TEST(WorldChunksTest, PiecesComeInCellOrderWithTrianglesInMeshOrder) {
  const float cell = 10;
  for (const float spread : {1.0f, 1e6f}) {
    MeshData m;
    m.submeshes.resize(2);
    using Placed = std::tuple<long, long, std::size_t, float>;  // cell x, cell z, sub-mesh, tag
    std::vector<Placed> expected;
    for (int i = 0; i < 40; ++i) {
      // Cells visited out of order, negative ones included, several triangles per cell.
      const long cx = (i * 7) % 5 - 2, cz = (i * 3) % 4 - 1;
      const float x = (static_cast<float>(cx) * spread + 0.5f) * cell, z = (static_cast<float>(cz) + 0.5f) * cell;
      const auto base = static_cast<std::uint32_t>(m.vertices.size());
      const float tag = static_cast<float>(i) * 0.001f;  // told apart by height
      for (Vec3 p : {Vec3{x - 1, tag, z - 1}, Vec3{x + 1, tag, z - 1}, Vec3{x, tag, z + 1}}) m.vertices.push_back(p);
      const std::size_t sub = i % 3 == 0 ? 1 : 0;
      m.submeshes[sub].insert(m.submeshes[sub].end(), {base, base + 1, base + 2});
      expected.emplace_back(static_cast<long>(std::floor(x / cell)), cz, sub, tag);
    }
    // A piece lists its sub-meshes one after the other, each in the mesh's order.
    std::stable_sort(expected.begin(), expected.end(), [](const Placed& a, const Placed& b) {
      return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) < std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
    });
    std::vector<Placed> got;
    for (const MeshData& p : splitIntoCells(m, cell))
      for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t i = 0; i + 2 < p.submeshes[s].size(); i += 3) {
          const Vec3& top = p.vertices[p.submeshes[s][i + 2]];
          got.emplace_back(static_cast<long>(std::floor(top.x / cell)), static_cast<long>(std::floor(top.z / cell)), s,
                           top.y);
        }
    EXPECT_EQ(got, expected) << "spread " << spread;
  }
}

TEST(WorldChunksTest, AppendKeepsAttributesOnlyWhereBothMeshesHaveThem) {
  MeshData a = strip(), b = strip();
  b.normals.clear();
  const std::size_t va = a.vertices.size();
  appendMesh(a, b);
  EXPECT_EQ(a.vertices.size(), 2 * va);
  EXPECT_TRUE(a.normals.empty());
  EXPECT_EQ(a.colors.size(), a.vertices.size());
  EXPECT_EQ(a.submeshes[1].back(), b.submeshes[1].back() + va);
  EXPECT_TRUE(splitIntoCells(MeshData{}, 50).empty());
}

// The world's static geometry comes in cells, each holder's cells sharing one material (so that the
// admin screen's ground colour, set on the ground's material, reaches every cell).
TEST(WorldChunksTest, WorldGeometryIsCutIntoCellsSharingTheirHoldersMaterial) {
  platform::Engine engine;
  platform::PhysicsWorld physics{engine};
  platform::Resources::setRoot(roadvex::testing::sourceDir() / "assets");
  buildWorld(engine, loadWorldTheme(2));
  for (const char* path : {"World/Ground", "World/Props", "World/LaneMarkings", "World/Road/RoadSurface"}) {
    platform::SceneObject* holder = Kelvaro::Roadvex::FindScenePath(engine, path);
    ASSERT_NE(holder, nullptr) << path;
    std::vector<platform::MeshRenderer*> cells;
    if (auto* own = holder->getComponent<platform::MeshRenderer>()) cells.push_back(own);
    for (platform::Transform* c : holder->transform().children())
      if (auto* r = c->object().getComponent<platform::MeshRenderer>()) cells.push_back(r);
    ASSERT_GT(cells.size(), 3u) << path;
    for (platform::MeshRenderer* r : cells) EXPECT_EQ(r->sharedMaterial(), cells.front()->sharedMaterial()) << path;
  }
  EXPECT_NE(Kelvaro::Roadvex::FindScenePath(engine, "World/Ground")->getComponent<platform::MeshRenderer>(), nullptr);
}

}  // namespace
}  // namespace roadvex::app
