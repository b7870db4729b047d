#include "track/splines/zel_triangulator.hpp"

#include <algorithm>
#include <limits>

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec2;
using roadvex::platform::Vec3;

ZelTriangulator::ZelTriangulator(const std::vector<Vec2>& points) {
  m_points.reserve(points.size());
  for (Vec2 p : points) m_points.push_back({p.x, p.y, 0.0f});
}

float ZelTriangulator::Area() const {
  int n = static_cast<int>(m_points.size());
  float a = 0.0f;
  for (int p = n - 1, q = 0; q < n; p = q++)
    a += m_points[static_cast<std::size_t>(p)].x * m_points[static_cast<std::size_t>(q)].y -
         m_points[static_cast<std::size_t>(q)].x * m_points[static_cast<std::size_t>(p)].y;
  return a * 0.5f;
}

bool ZelTriangulator::InsideTriangle(Vec2 A, Vec2 B, Vec2 C, Vec2 P) {
  float c1 = Vec2::cross(C - B, P - B);
  float c2 = Vec2::cross(B - A, P - A);
  float c3 = Vec2::cross(A - C, P - C);
  return c1 >= 0.0f && c2 >= 0.0f && c3 >= 0.0f;
}

bool ZelTriangulator::Snip(int u, int v, int w, int n, const std::vector<int>& V) const {
  auto pt = [&](int i) {
    const Vec3& p = m_points[static_cast<std::size_t>(V[static_cast<std::size_t>(i)])];
    return Vec2{p.x, p.y};
  };
  Vec2 A = pt(u), B = pt(v), C = pt(w);
  if ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < std::numeric_limits<float>::denorm_min()) return false;
  for (int p = 0; p < n; ++p) {
    if (p == u || p == v || p == w) continue;
    if (InsideTriangle(A, B, C, pt(p))) return false;
  }
  return true;
}

std::vector<int> ZelTriangulator::Triangulate() {
  std::vector<int> indices;
  int n = static_cast<int>(m_points.size());
  if (n < 3) return indices;
  area = Area();
  std::vector<int> V(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) V[static_cast<std::size_t>(i)] = area > 0.0f ? i : n - 1 - i;

  int nv = n;
  int budget = 2 * nv;
  for (int v = nv - 1; nv > 2;) {
    if (budget-- <= 0) break;  // not a simple polygon: keep what was found
    int u = v;
    if (u >= nv) u = 0;
    v = u + 1;
    if (v >= nv) v = 0;
    int w = v + 1;
    if (w >= nv) w = 0;
    if (Snip(u, v, w, nv, V)) {
      indices.push_back(V[static_cast<std::size_t>(u)]);
      indices.push_back(V[static_cast<std::size_t>(v)]);
      indices.push_back(V[static_cast<std::size_t>(w)]);
      V.erase(V.begin() + v);
      --nv;
      budget = 2 * nv;
    }
  }
  std::reverse(indices.begin(), indices.end());
  return indices;
}

}  // namespace Kelvaro::Roadvex
