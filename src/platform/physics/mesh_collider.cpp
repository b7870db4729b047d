/*
 * Builds Bullet shapes from a triangle mesh and finds the nearest point on its triangles.
 * createShape makes either a convex hull of the vertices or a triangle shape with a bounding
 * volume tree. For a shared mesh, triangles and tree come from a process-wide list keyed by mesh
 * and scale; otherwise they belong to this collider alone. The triangle shape refers to them by
 * raw pointer, so triangles_ holds them while it is in use.
 */
#include "platform/physics/mesh_collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/physics/bullet_convert.hpp"

namespace roadvex::platform {

struct MeshTriangles {
  btTriangleMesh mesh{true, false};
  std::unique_ptr<btOptimizedBvh> bvh;  // built with the first shape over these triangles
};

namespace {

const std::shared_ptr<const MeshData>& noMesh() {
  static const auto empty = std::make_shared<const MeshData>();
  return empty;
}

// The mesh's valid triangles at `scale`; null when there are none.
std::shared_ptr<MeshTriangles> triangulate(const MeshData& m, const Vec3& scale);

// The triangles of every shared mesh still alive, per scale.
struct SharedTriangles {
  // Weak, so the list does not keep a mesh alive; once the mesh is gone, the next lookup drops the
  // entry and its hold on the triangles.
  std::weak_ptr<const MeshData> source;
  Vec3 scale;
  std::shared_ptr<MeshTriangles> triangles;
};

std::shared_ptr<MeshTriangles> sharedTriangles(const std::shared_ptr<const MeshData>& mesh, const Vec3& scale) {
  static std::vector<SharedTriangles> known;
  std::erase_if(known, [](const SharedTriangles& k) { return k.source.expired(); });
  // Meshes match by identity, not content: two equal copies get separate entries, as does one mesh
  // at two scales.
  for (const SharedTriangles& k : known)
    if (k.scale == scale && k.source.lock() == mesh) return k.triangles;
  auto triangles = triangulate(*mesh, scale);
  if (triangles) known.push_back({mesh, scale, triangles});
  return triangles;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Nearest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = Vec3::dot(ab, ap), d2 = Vec3::dot(ac, ap);
  // The tests go through the regions nearest to a corner or an edge, and the first that fits
  // returns. A triangle shrunk to one point has d1 = d2 = 0 and ends here.
  if (d1 <= 0 && d2 <= 0) return a;
  Vec3 bp = p - b;
  float d3 = Vec3::dot(ab, bp), d4 = Vec3::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  // For a (0, 0, 0), b (1, 0, 0), c (0, 1, 0) and p (0.5, -1, 0), d1 is 0.5, d3 is -0.5 and vc is
  // -1, so the result is halfway along ab: (0.5, 0, 0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vec3 cp = p - c;
  float d5 = Vec3::dot(ab, cp), d6 = Vec3::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // No corner or edge region matched, so p projects inside the triangle, and va, vb and vc divided
  // by their sum are the weights of a, b and c.
  float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

std::shared_ptr<MeshTriangles> triangulate(const MeshData& m, const Vec3& scale) {
  auto out = std::make_shared<MeshTriangles>();
  const auto count = m.vertices.size();
  int added = 0;
  // Indices left over after the last full triple are ignored: a list of 7 gives two triangles.
  for (const auto& list : m.submeshes)
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      if (list[i] >= count || list[i + 1] >= count || list[i + 2] >= count) continue;
      Vec3 a = Vec3::scale(m.vertices[list[i]], scale), b = Vec3::scale(m.vertices[list[i + 1]], scale),
           c = Vec3::scale(m.vertices[list[i + 2]], scale);
      // Tested after scaling, which can itself overflow a finite vertex.
      if (!finite(a) || !finite(b) || !finite(c)) continue;
      out->mesh.addTriangle(bullet::toBt(a), bullet::toBt(b), bullet::toBt(c));
      ++added;
    }
  return added > 0 ? out : nullptr;
}

}  // namespace

MeshCollider::MeshCollider() : mesh_(noMesh()) {}
MeshCollider::~MeshCollider() = default;

void MeshCollider::setMesh(MeshData mesh) {
  mesh_ = std::make_shared<const MeshData>(std::move(mesh));
  shared_ = false;
  markShapeDirty();
}

void MeshCollider::setSharedMesh(std::shared_ptr<const MeshData> mesh) {
  // An empty mesh stands in for null, so mesh_ can be dereferenced everywhere without a check.
  mesh_ = mesh ? std::move(mesh) : noMesh();
  shared_ = true;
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
  const MeshData& m = *mesh_;
  const auto count = m.vertices.size();
  auto vertex = [&](std::uint32_t i) { return Vec3::scale(m.vertices[i], scale); };
  if (builtConvex_) {
    auto hull = std::make_unique<btConvexHullShape>();
    int added = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      Vec3 v = vertex(i);
      if (!finite(v)) continue;
      // false postpones the bounds update, which would otherwise run for each point;
      // recalcLocalAabb below does it once.
      hull->addPoint(bullet::toBt(v), false);
      ++added;
    }
    if (added == 0) return nullptr;
    hull->recalcLocalAabb();
    if (added > 3) hull->optimizeConvexHull();
    return hull;
  }
  std::shared_ptr<MeshTriangles> tris = shared_ ? sharedTriangles(mesh_, scale) : triangulate(*mesh_, scale);
  if (!tris) return nullptr;
  // The last argument stops the shape from building its own tree. Its constructor still sets the
  // local bounds, which the build below needs, so the shape has to come first.
  auto shape = std::make_unique<btBvhTriangleMeshShape>(&tris->mesh, true, false);
  if (!tris->bvh) {
    // What the shape would build itself, kept with the triangles; later shapes take the bounds too.
    tris->bvh = std::make_unique<btOptimizedBvh>();
    tris->bvh->build(&tris->mesh, true, shape->getLocalAabbMin(), shape->getLocalAabbMax());
    tris->mesh.setPremadeAabb(shape->getLocalAabbMin(), shape->getLocalAabbMax());
  }
  // Bullet does not take ownership of a tree set this way. Moving tris into triangles_ keeps both
  // mesh and tree alive at the same addresses.
  shape->setOptimizedBvh(tris->bvh.get());
  triangles_ = std::move(tris);
  return shape;
}

Vec3 MeshCollider::closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const {
  const MeshData& m = *mesh_;
  const auto count = m.vertices.size();
  Vec3 best = p;
  float bestDistance = std::numeric_limits<float>::max();
  for (const auto& list : m.submeshes)
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      if (list[i] >= count || list[i + 1] >= count || list[i + 2] >= count) continue;
      Vec3 q = closestOnTriangle(p, Vec3::scale(m.vertices[list[i]], scale),
                                 Vec3::scale(m.vertices[list[i + 1]], scale),
                                 Vec3::scale(m.vertices[list[i + 2]], scale));
      // Squared distances order the same as distances and need no root. A NaN or infinite one
      // fails the comparison, so that triangle is passed over; if none qualifies, p itself is
      // returned.
      float d = (q - p).sqrLength();
      if (d < bestDistance) {
        bestDistance = d;
        best = q;
      }
    }
  return best;
}

}  // namespace roadvex::platform
