/*
 * Cuts a polygon into triangles by removing one convex corner at a time. Triangulate takes the
 * distinct corners, turns them counter-clockwise by the sign of Area, and lets Snip decide whether
 * a corner can be cut off without covering another remaining corner. The working list V holds
 * indices into m_points, which stay unchanged.
 */
#include "track/splines/zel_triangulator.hpp"

#include <algorithm>
#include <limits>

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec2;
using roadvex::platform::Vec3;

namespace {

// (b − a) × (c − a), in double: float products lose the sign of small corners at map coordinates.
double cross(Vec2 a, Vec2 b, Vec2 c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

bool samePlace(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

ZelTriangulator::ZelTriangulator(const std::vector<Vec2>& points) {
  m_points.reserve(points.size());
  for (Vec2 p : points) m_points.push_back({p.x, p.y, 0.0f});
}

std::vector<int> ZelTriangulator::Corners() const {
  std::vector<int> corners;
  for (std::size_t i = 0; i < m_points.size(); ++i)
    if (corners.empty() || !samePlace(m_points[i], m_points[static_cast<std::size_t>(corners.back())]))
      corners.push_back(static_cast<int>(i));
  while (corners.size() > 1 && samePlace(m_points[static_cast<std::size_t>(corners.back())], m_points[static_cast<std::size_t>(corners.front())]))
    corners.pop_back();
  return corners;
}

float ZelTriangulator::Area() const {
  const std::size_t n = m_points.size();
  double a = 0.0;
  // p starts at the last point so that the closing edge is counted; with no points the loop body
  // never runs and the wrapped n - 1 is not used. Repeated points add 0.
  for (std::size_t p = n - 1, q = 0; q < n; p = q++)
    a += static_cast<double>(m_points[p].x) * m_points[q].y - static_cast<double>(m_points[q].x) * m_points[p].y;
  return static_cast<float>(a * 0.5);
}

bool ZelTriangulator::InsideTriangle(Vec2 A, Vec2 B, Vec2 C, Vec2 P) {
  return cross(B, C, P) >= 0.0 && cross(A, B, P) >= 0.0 && cross(C, A, P) >= 0.0;
}

bool ZelTriangulator::Snip(int u, int v, int w, int n, const std::vector<int>& V) const {
  auto pt = [&](int i) {
    const Vec3& p = m_points[static_cast<std::size_t>(V[static_cast<std::size_t>(i)])];
    return Vec2{p.x, p.y};
  };
  Vec2 A = pt(u), B = pt(v), C = pt(w);
  // Rejects corners that turn right or run straight, as these cannot be ears.
  if (cross(A, B, C) < static_cast<double>(std::numeric_limits<float>::denorm_min())) return false;
  for (int p = 0; p < n; ++p) {
    if (p == u || p == v || p == w) continue;
    if (InsideTriangle(A, B, C, pt(p))) return false;
  }
  return true;
}

std::vector<int> ZelTriangulator::Triangulate() {
  std::vector<int> indices;
  std::vector<int> V = Corners();
  int n = static_cast<int>(V.size());
  if (n < 3) return indices;
  area = Area();
  if (!(area > 0.0f)) std::reverse(V.begin(), V.end());

  int nv = n;
  // Allows two rounds of tries per cut; a square starts with 8.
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
      // After the erase, position v holds the old w, which becomes the next u; if v was the last
      // position, u wraps to 0.
      V.erase(V.begin() + v);
      --nv;
      budget = 2 * nv;
    }
  }
  // Ears are found counter-clockwise, so reversing the whole list makes each triangle clockwise: a
  // counter-clockwise square collects 3, 0, 1, 1, 2, 3 and returns 3, 2, 1, 1, 0, 3.
  std::reverse(indices.begin(), indices.end());
  return indices;
}

}  // namespace Kelvaro::Roadvex
