#pragma once
// The mesh construction shared by the spline mesh components: a ring of 14 vertices per curve point,
// three strips of two triangles from each point to the next (the curve is closed), and for the
// filled kinds a cap from triangulating the curve in the x-y plane.
#include <iosfwd>
#include <vector>

#include "platform/core/mesh_data.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::MeshData;
using roadvex::platform::Vec3;

enum class SplineMeshKind {
  Slab,   // bevelled slab from z = -depth to z = +depth, capped
  Flare,  // filled shape with sloped sides flaring out toward +z, capped
  Wall,   // open wall of a thickness and height along the curve
};

struct SplineMeshShape {
  SplineMeshKind kind = SplineMeshKind::Slab;
  float bevel = 0.1f;   // Slab, Flare
  float depth = 0.0f;   // Slab, Flare
  float slope = 0.0f;   // Flare
  float width = 0.1f;   // Wall
  float height = 0.0f;  // Wall
};

class SplineMeshBuilder {
 public:
  static constexpr int kRingSize = 14;
  static constexpr int kStripIndicesPerPoint = 18;

  // Builds the mesh from curve points (already relative to the mesh's origin). uvOffset is added
  // to a point before its texture coordinate (x / 30, y / 30) is taken, so that coordinates follow
  // world space. Normals are recalculated.
  static MeshData Build(const std::vector<Vec3>& curve, const SplineMeshShape& shape, Vec3 uvOffset = {});
  // Number of indices that belong to the strips; the cap follows them.
  static std::size_t StripIndexCount(std::size_t curvePoints) { return curvePoints * kStripIndicesPerPoint; }

  // rotation1 - rotation2 in radians, brought into (-pi, pi].
  static float RotationDiff(float rotation1, float rotation2);

  // Wavefront OBJ of the mesh for right-handed viewers: z mirrored and the winding reversed, so the
  // shape looks the same and the front faces stay in front.
  static void WriteObj(const MeshData& mesh, std::ostream& out, const char* objectName = "spline_mesh");
};

}  // namespace Kelvaro::Roadvex
