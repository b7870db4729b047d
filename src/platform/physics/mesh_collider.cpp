#include "platform/physics/mesh_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <limits>

#include "platform/physics/bullet_convert.hpp"

namespace roadvex::platform {

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Nearest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = Vec3::dot(ab, ap), d2 = Vec3::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  Vec3 bp = p - b;
  float d3 = Vec3::dot(ab, bp), d4 = Vec3::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vec3 cp = p - c;
  float d5 = Vec3::dot(ab, cp), d6 = Vec3::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::setMesh(MeshData mesh) {
  mesh_ = std::move(mesh);
  markShapeDirty();
}

void MeshCollider::setConvex(bool convex) {
  if (convex_ == convex) return;
  convex_ = convex;
  markShapeDirty();
}

std::unique_ptr<btCollisionShape> MeshCollider::createShape(const Vec3& scale, bool forBody) {
  triangles_.reset();
  builtConvex_ = convex_ || forBody;
  const auto count = mesh_.vertices.size();
  auto vertex = [&](std::uint32_t i) { return Vec3::scale(mesh_.vertices[i], scale); };
  if (builtConvex_) {
    auto hull = std::make_unique<btConvexHullShape>();
    int added = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      Vec3 v = vertex(i);
      if (!finite(v)) continue;
      hull->addPoint(bullet::toBt(v), false);
      ++added;
    }
    if (added == 0) return nullptr;
    hull->recalcLocalAabb();
    if (added > 3) hull->optimizeConvexHull();
    return hull;
  }
  auto tris = std::make_unique<btTriangleMesh>(true, false);
  int added = 0;
  for (const auto& list : mesh_.submeshes)
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      if (list[i] >= count || list[i + 1] >= count || list[i + 2] >= count) continue;
      Vec3 a = vertex(list[i]), b = vertex(list[i + 1]), c = vertex(list[i + 2]);
      if (!finite(a) || !finite(b) || !finite(c)) continue;
      tris->addTriangle(bullet::toBt(a), bullet::toBt(b), bullet::toBt(c));
      ++added;
    }
  if (added == 0) return nullptr;
  auto shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
  triangles_ = std::move(tris);
  return shape;
}

Vec3 MeshCollider::closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const {
  const auto count = mesh_.vertices.size();
  Vec3 best = p;
  float bestDistance = std::numeric_limits<float>::max();
  for (const auto& list : mesh_.submeshes)
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      if (list[i] >= count || list[i + 1] >= count || list[i + 2] >= count) continue;
      Vec3 q = closestOnTriangle(p, Vec3::scale(mesh_.vertices[list[i]], scale),
                                 Vec3::scale(mesh_.vertices[list[i + 1]], scale),
                                 Vec3::scale(mesh_.vertices[list[i + 2]], scale));
      float d = (q - p).sqrLength();
      if (d < bestDistance) {
        bestDistance = d;
        best = q;
      }
    }
  return best;
}

}  // namespace roadvex::platform
