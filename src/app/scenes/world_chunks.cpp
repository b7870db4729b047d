#include "app/scenes/world_chunks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

namespace roadvex::app {
using platform::MeshData;
using platform::Vec3;

namespace {

template <class T>
bool perVertex(const std::vector<T>& attribute, const MeshData& m) {
  return attribute.size() == m.vertices.size();
}

struct CellTriangle {
  long cx, cz;
  std::uint32_t submesh, first;
};

// A stable sort by (cx, cz). The cells of a world form a small grid, so the triangles are counted
// into it (linear, and the sort was most of a scene load's cost); a spread too wide for a grid
// falls back to a comparison sort.
void orderByCell(std::vector<CellTriangle>& triangles) {
  if (triangles.empty()) return;
  long minX = triangles[0].cx, maxX = minX, minZ = triangles[0].cz, maxZ = minZ;
  for (const CellTriangle& t : triangles) {
    minX = std::min(minX, t.cx), maxX = std::max(maxX, t.cx);
    minZ = std::min(minZ, t.cz), maxZ = std::max(maxZ, t.cz);
  }
  const double spanX = static_cast<double>(maxX) - static_cast<double>(minX) + 1;
  const double spanZ = static_cast<double>(maxZ) - static_cast<double>(minZ) + 1;
  if (spanX * spanZ > 4.0 * static_cast<double>(triangles.size()) + 4096) {
    std::stable_sort(triangles.begin(), triangles.end(), [](const CellTriangle& a, const CellTriangle& b) {
      return std::tie(a.cx, a.cz) < std::tie(b.cx, b.cz);
    });
    return;
  }
  const auto depth = static_cast<std::size_t>(maxZ - minZ + 1);
  auto cellOf = [&](const CellTriangle& t) {
    return static_cast<std::size_t>(t.cx - minX) * depth + static_cast<std::size_t>(t.cz - minZ);
  };
  std::vector<std::size_t> start(static_cast<std::size_t>(spanX * spanZ) + 1, 0);
  for (const CellTriangle& t : triangles) ++start[cellOf(t) + 1];
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<CellTriangle> sorted(triangles.size());
  for (const CellTriangle& t : triangles) sorted[start[cellOf(t)]++] = t;
  triangles.swap(sorted);
}

}  // namespace

std::vector<MeshData> splitIntoCells(const MeshData& mesh, float cellSize) {
  const std::size_t n = mesh.vertices.size();
  const bool normals = perVertex(mesh.normals, mesh), uvs = perVertex(mesh.uvs, mesh), colors = perVertex(mesh.colors, mesh);
  // Every valid triangle with its cell, in the mesh's order, then ordered by cell keeping that
  // order within a cell: each piece takes its triangles in the mesh's order.
  std::vector<CellTriangle> triangles;
  for (std::size_t s = 0; s < mesh.submeshes.size(); ++s) {
    const auto& tris = mesh.submeshes[s];
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
      if (tris[i] >= n || tris[i + 1] >= n || tris[i + 2] >= n) continue;
      const Vec3 c = (mesh.vertices[tris[i]] + mesh.vertices[tris[i + 1]] + mesh.vertices[tris[i + 2]]) * (1.0f / 3.0f);
      triangles.push_back({static_cast<long>(std::floor(c.x / cellSize)), static_cast<long>(std::floor(c.z / cellSize)),
                           static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(i)});
    }
  }
  orderByCell(triangles);

  constexpr std::uint32_t kUnused = ~std::uint32_t{0};
  std::vector<std::uint32_t> remap(n, kUnused);  // source vertex -> vertex of the current piece
  std::vector<std::uint32_t> used;               // the piece's source vertices, first seen first
  std::vector<std::size_t> indices(mesh.submeshes.size());
  std::vector<MeshData> out;
  for (std::size_t begin = 0, end = 0; begin < triangles.size(); begin = end) {
    // The cell's triangles, its vertices numbered as they first appear, then the piece built at
    // its final size.
    const long cx = triangles[begin].cx, cz = triangles[begin].cz;
    std::fill(indices.begin(), indices.end(), 0);
    for (end = begin; end < triangles.size() && triangles[end].cx == cx && triangles[end].cz == cz; ++end) {
      const auto& tris = mesh.submeshes[triangles[end].submesh];
      indices[triangles[end].submesh] += 3;
      for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t v = tris[triangles[end].first + k];
        if (remap[v] == kUnused) {
          remap[v] = static_cast<std::uint32_t>(used.size());
          used.push_back(v);
        }
      }
    }
    MeshData& m = out.emplace_back();
    m.vertices.reserve(used.size());
    if (normals) m.normals.reserve(used.size());
    if (uvs) m.uvs.reserve(used.size());
    if (colors) m.colors.reserve(used.size());
    for (std::uint32_t v : used) {
      m.vertices.push_back(mesh.vertices[v]);
      if (normals) m.normals.push_back(mesh.normals[v]);
      if (uvs) m.uvs.push_back(mesh.uvs[v]);
      if (colors) m.colors.push_back(mesh.colors[v]);
    }
    m.submeshes.resize(mesh.submeshes.size());
    for (std::size_t s = 0; s < indices.size(); ++s) m.submeshes[s].reserve(indices[s]);
    for (std::size_t t = begin; t < end; ++t) {
      const auto& tris = mesh.submeshes[triangles[t].submesh];
      for (std::uint32_t k = 0; k < 3; ++k) m.submeshes[triangles[t].submesh].push_back(remap[tris[triangles[t].first + k]]);
    }
    for (std::uint32_t v : used) remap[v] = kUnused;
    used.clear();
  }
  return out;
}

void appendMesh(MeshData& into, const MeshData& part) {
  const bool wasEmpty = into.vertices.empty();
  const auto base = static_cast<std::uint32_t>(into.vertices.size());
  auto join = [&](auto& dst, const auto& src) {
    const bool dstOk = wasEmpty || dst.size() == into.vertices.size();
    if (dstOk && src.size() == part.vertices.size()) dst.insert(dst.end(), src.begin(), src.end());
    else dst.clear();
  };
  join(into.normals, part.normals);
  join(into.uvs, part.uvs);
  join(into.colors, part.colors);
  into.vertices.insert(into.vertices.end(), part.vertices.begin(), part.vertices.end());
  if (into.submeshes.size() < part.submeshes.size()) into.submeshes.resize(part.submeshes.size());
  for (std::size_t s = 0; s < part.submeshes.size(); ++s)
    for (std::uint32_t i : part.submeshes[s]) into.submeshes[s].push_back(base + i);
}

}  // namespace roadvex::app
