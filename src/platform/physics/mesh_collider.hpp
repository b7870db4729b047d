#pragma once
// A collider from a triangle mesh. Static ground and roads use the triangles as they are; a mesh
// on a body (or with `convex` set) collides as the convex hull of its vertices, because moving
// triangle soups are not supported. Triangles with indices outside the vertex list are ignored.
// A shared mesh (setSharedMesh) is triangulated for the physics once: every collider of the same
// mesh at the same scale, in this world or a later one, uses the same triangles and bounding
// volume tree.
#include <memory>

#include "platform/core/mesh_data.hpp"
#include "platform/physics/collider.hpp"

namespace roadvex::platform {

struct MeshTriangles;  // a mesh's triangles as the physics engine reads them

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  const MeshData& mesh() const { return *mesh_; }
  void setMesh(MeshData mesh);
  // Copies a shared mesh (a renderer's); a null pointer clears the shape.
  void setMesh(const std::shared_ptr<MeshData>& mesh) { setMesh(mesh ? *mesh : MeshData{}); }
  // Uses `mesh` without copying it; it must not change while it is shared. Null clears the shape.
  void setSharedMesh(std::shared_ptr<const MeshData> mesh);
  bool convex() const { return convex_; }
  void setConvex(bool convex);
  // True when the shape in use is the convex hull.
  bool usesConvexHull() const { return builtConvex_; }

 protected:
  std::unique_ptr<btCollisionShape> createShape(const Vec3& scale, bool forBody) override;
  Vec3 closestPointInShapeFrame(const Vec3& p, const Vec3& scale) const override;

 private:
  std::shared_ptr<const MeshData> mesh_;
  bool shared_ = false;
  bool convex_ = false;
  bool builtConvex_ = false;
  std::shared_ptr<MeshTriangles> triangles_;  // what the built triangle shape reads
};

}  // namespace roadvex::platform
