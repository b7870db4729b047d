#pragma once
// An area of one surface type outlined by the children of its "Markers" object, and the
// triangulation that turns the outline into surface-map triangles.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "road_tools/surface/quorra_node.hpp"

namespace roadvex::platform {
class SceneObject;
}

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec2;

class QuorraArea : public roadvex::platform::Component {
 public:
  static inline const std::string version = "1.2.174";

  SurfaceType surfaceType = SurfaceType::TARMAC;
  roadvex::platform::Ref<roadvex::platform::SceneObject> m_markers;

  // Triangulates the markers' ground positions (needs at least 3 markers): `vertices` gets the
  // distinct points (turned clockwise), `triangles` three vertex indexes per triangle.
  void Generate(std::vector<Vec3>& vertices, std::vector<int>& triangles) const;
  // The area's triangles tagged with its surface type.
  std::vector<QuorraTriangle> Triangles() const;

  // The same triangulation for a plain outline (x, z; y is kept).
  static void Triangulate(const std::vector<Vec3>& outline, std::vector<Vec3>& vertices, std::vector<int>& triangles);
  // `whole` (when given) tells whether every corner was cut: false for an outline that crosses
  // itself or has fewer than 3 distinct points.
  static std::vector<QuorraTriangle> TrianglesOf(const std::vector<Vec3>& outline, SurfaceType type,
                                                 bool* whole = nullptr);

  static bool isClockwise(const std::vector<Vec3>& vertices);
  static float determinant(Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; }
  // Strictly inside the triangle (a, b, c) in (x, z).
  static bool collisionTrianglePoint(Vec2 a, Vec2 b, Vec2 c, Vec2 point);
  static bool isPointInTriangle(const Vec3& point, const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    return QuorraNode::IsPointInTriangle(point, p0, p1, p2);
  }

 protected:
  void onCreate() override;
};

}  // namespace Kelvaro::Roadvex
