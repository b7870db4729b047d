/*
 * Appends simple solids to a caller's MeshData. The larger shapes work out corner points and hand
 * them to addQuad or addTriangle, the two places where vertices, normals, colours and indices are
 * written. Nothing is kept between calls, so shapes can be added in any order and pile up in one
 * mesh. Corner order decides which way a face points: listed clockwise as seen from outside,
 * cross(b - a, c - a) gives the outward normal.
 */
#include "app/content/mesh_shapes.hpp"

#include <cmath>

namespace roadvex::app {
using platform::kPi;

void MeshShapes::addTriangle(MeshData& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Color& color) {
  Vec3 n = Vec3::cross(b - a, c - a).normalized();
  // Taken before the pushes, so that the indices refer to the three vertices about to be added:
  // with 24 vertices already present, the triangle is 24, 25, 26.
  auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  for (const Vec3* v : {&a, &b, &c}) {
    mesh.vertices.push_back(*v);
    mesh.normals.push_back(n);
    mesh.colors.push_back(color);
  }
  auto& tris = mesh.triangles();
  tris.insert(tris.end(), {base, base + 1, base + 2});
}

void MeshShapes::addQuad(MeshData& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color) {
  Vec3 n = Vec3::cross(b - a, c - a);
  // The first triangle has no area when b and c coincide, as on the back face of a tapered box
  // whose topScaleX is 0; the normal then comes from a, c, d. Both halves share one normal, so the
  // four corners should lie in one plane.
  if (n.sqrLength() < 1e-12f) n = Vec3::cross(c - a, d - a);
  n = n.normalized();
  auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  for (const Vec3* v : {&a, &b, &c, &d}) {
    mesh.vertices.push_back(*v);
    mesh.normals.push_back(n);
    mesh.colors.push_back(color);
  }
  auto& tris = mesh.triangles();
  tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshShapes::addBox(MeshData& mesh, const Vec3& center, const Vec3& size, const Color& color, const Quat& rotation) {
  Vec3 h = size * 0.5f;
  // Corners are signs times the half size, turned before the centre is added; that is what makes
  // the box turn about its own centre.
  auto p = [&](float x, float y, float z) { return center + rotation * Vec3{x * h.x, y * h.y, z * h.z}; };
  // Each face listed clockwise as seen from outside.
  addQuad(mesh, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), color);  // back (-z)
  addQuad(mesh, p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), color);      // front (+z)
  addQuad(mesh, p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), color);  // left (-x)
  addQuad(mesh, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), color);      // right (+x)
  addQuad(mesh, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), color);      // top
  addQuad(mesh, p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), color);  // bottom
}

void MeshShapes::addTaperedBox(MeshData& mesh, const Vec3& center, const Vec3& size, float topScaleX, float topScaleZ,
                               const Color& color) {
  Vec3 h = size * 0.5f;
  auto b = [&](float x, float z) { return center + Vec3{x * h.x, -h.y, z * h.z}; };
  // The top corners shrink toward the vertical axis through the centre. The sides stay flat, and
  // their leaning normals follow from the corners in addQuad.
  auto t = [&](float x, float z) { return center + Vec3{x * h.x * topScaleX, h.y, z * h.z * topScaleZ}; };
  addQuad(mesh, b(-1, -1), t(-1, -1), t(1, -1), b(1, -1), color);
  addQuad(mesh, b(1, 1), t(1, 1), t(-1, 1), b(-1, 1), color);
  addQuad(mesh, b(-1, 1), t(-1, 1), t(-1, -1), b(-1, -1), color);
  addQuad(mesh, b(1, -1), t(1, -1), t(1, 1), b(1, 1), color);
  addQuad(mesh, t(-1, -1), t(-1, 1), t(1, 1), t(1, -1), color);
  addQuad(mesh, b(-1, 1), b(-1, -1), b(1, -1), b(1, 1), color);
}

void MeshShapes::addCylinder(MeshData& mesh, const Vec3& baseCenter, float bottomRadius, float topRadius, float height,
                             int sides, const Color& color) {
  sides = std::max(sides, 3);
  Vec3 top = baseCenter + Vec3{0, height, 0};
  auto ring = [&](float r, float y, int i) {
    // With 8 sides the step is 45 degrees; i = sides comes back round to the angle of i = 0 and
    // closes the ring.
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return baseCenter + Vec3{std::cos(a) * r, y, std::sin(a) * r};
  };
  for (int i = 0; i < sides; ++i) {
    Vec3 b0 = ring(bottomRadius, 0, i), b1 = ring(bottomRadius, 0, i + 1);
    Vec3 t0 = ring(topRadius, height, i), t1 = ring(topRadius, height, i + 1);
    // Angles grow from +x toward +z; outside faces go b0, t0, t1, b1.
    if (topRadius > 1e-4f) {
      addQuad(mesh, b0, t0, t1, b1, color);
      addTriangle(mesh, top, t1, t0, color);
    } else {
      // At a zero top radius t0 and t1 meet in the apex, so one triangle covers the side and no
      // zero-area cap is added.
      addTriangle(mesh, b0, top, b1, color);
    }
    addTriangle(mesh, baseCenter, b0, b1, color);
  }
}

void MeshShapes::addWheel(MeshData& mesh, const Vec3& center, float radius, float width, int sides, const Color& color) {
  sides = std::max(sides, 3);
  float hw = width * 0.5f;
  auto at = [&](float x, int i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return center + Vec3{x, std::cos(a) * radius, std::sin(a) * radius};
  };
  Vec3 left = center + Vec3{-hw, 0, 0}, right = center + Vec3{hw, 0, 0};
  for (int i = 0; i < sides; ++i) {
    addQuad(mesh, at(-hw, i), at(-hw, i + 1), at(hw, i + 1), at(hw, i), color);
    addTriangle(mesh, right, at(hw, i), at(hw, i + 1), color);
    // The left cap runs from i + 1 back to i, the reverse of the right one, because it is seen
    // from the opposite side.
    addTriangle(mesh, left, at(-hw, i + 1), at(-hw, i), color);
  }
}

void MeshShapes::addRock(MeshData& mesh, const Vec3& center, const Vec3& scale, const Color& color) {
  const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Octahedron faces as (a, b, c) picked so each is clockwise seen from outside.
  const int faces[8][3] = {{2, 4, 0}, {2, 0, 5}, {2, 5, 1}, {2, 1, 4}, {3, 0, 4}, {3, 5, 0}, {3, 1, 5}, {3, 4, 1}};
  // Normalizing pushes edge midpoints out to the unit sphere, (0.5, 0.5, 0) to about (0.71, 0.71,
  // 0), before the stretch. `scale` therefore holds radii, not full sizes: {1, 0.5, 1} gives a
  // rock 2 wide and 1 high.
  auto place = [&](const Vec3& unit) { return center + Vec3::scale(unit.normalized(), scale); };
  for (auto& f : faces) {
    Vec3 a = axes[f[0]], b = axes[f[1]], c = axes[f[2]];
    Vec3 ab = (a + b) * 0.5f, bc = (b + c) * 0.5f, ca = (c + a) * 0.5f;
    addTriangle(mesh, place(a), place(ab), place(ca), color);
    addTriangle(mesh, place(ab), place(b), place(bc), color);
    addTriangle(mesh, place(ca), place(bc), place(c), color);
    addTriangle(mesh, place(ab), place(bc), place(ca), color);
  }
}

void MeshShapes::addQuadUp(MeshData& mesh, const Vec3& center, float sizeX, float sizeZ, const Color& color) {
  float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
  addQuad(mesh, center + Vec3{-hx, 0, -hz}, center + Vec3{-hx, 0, hz}, center + Vec3{hx, 0, hz},
          center + Vec3{hx, 0, -hz}, color);
}

}  // namespace roadvex::app
