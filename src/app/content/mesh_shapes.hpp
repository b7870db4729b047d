#pragma once
// Low-poly shapes as mesh data, each in one flat colour (vertex colours), for the worlds' props and
// the cars. Faces are flat-shaded (vertices are not shared between faces).
#include "platform/core/mesh_data.hpp"

namespace roadvex::app {

using platform::Color;
using platform::MeshData;
using platform::Quat;
using platform::Vec3;

class MeshShapes {
 public:
  // An axis-aligned box centred on `center` (before `rotation`, about `center`).
  static void addBox(MeshData& mesh, const Vec3& center, const Vec3& size, const Color& color,
                     const Quat& rotation = Quat::identity());
  // A box whose top face is narrowed by `topScale` (x and z), e.g. a car cabin or a roof.
  static void addTaperedBox(MeshData& mesh, const Vec3& center, const Vec3& size, float topScaleX,
                            float topScaleZ, const Color& color);
  // An upright prism with `sides` sides: radii at the bottom and top (0 at the top makes a cone).
  static void addCylinder(MeshData& mesh, const Vec3& baseCenter, float bottomRadius, float topRadius,
                          float height, int sides, const Color& color);
  // A cylinder lying along x (a wheel), centred on `center`.
  static void addWheel(MeshData& mesh, const Vec3& center, float radius, float width, int sides, const Color& color);
  // A rough ball (an octahedron subdivided once), squashed by `scale`.
  static void addRock(MeshData& mesh, const Vec3& center, const Vec3& scale, const Color& color);
  // A flat horizontal rectangle facing up.
  static void addQuadUp(MeshData& mesh, const Vec3& center, float sizeX, float sizeZ, const Color& color);

  // Adds a triangle (clockwise seen from the front) with its own flat normal.
  static void addTriangle(MeshData& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Color& color);
  // Adds a quad a-b-c-d (clockwise seen from the front) as two triangles.
  static void addQuad(MeshData& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color);
};

}  // namespace roadvex::app
