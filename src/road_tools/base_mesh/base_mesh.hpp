#pragma once
// The road's base surface as a strip of quads following the biarc chain (one sample per world
// unit, dropped onto the ground), and the flatness map that terrain tools apply along the road.
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/mesh_data.hpp"
#include "track/road/road_geometry.hpp"
#include "track/road/segments.hpp"

namespace Kelvaro::Roadvex {

class Vialith;

// One stretch of the road with the flatness of the road band and of the shoulder band at its ends.
struct SegmentFlatness {
  SurfaceMode mode = SurfaceMode::SINGLE;
  float start = 0;
  float end = 0;
  float startFlatness = 0;
  float endFlatness = 0;
  float startShoulderFlatness = 0;
  float endShoulderFlatness = 0;
};

// Fills the three lists (cleared first): two vertices per sample (right of the direction of travel,
// then left; x and z relative to `markersPosition`, y the ground height at the pair's middle), four
// vertex indices per quad, and each sample's distance from marker 0. Returns the road length.
float CreateBaseMeshQuad(const std::vector<MarkerPose>& markers, bool closed, const Vec3& markersPosition,
                         std::vector<Vec3>& vertices, std::vector<std::int32_t>& quads, std::vector<float>& positions,
                         float meshWidth);
// The same for a road in the scene; also sets the road's length.
void CreateBaseMeshQuad(Vialith& road, std::vector<Vec3>& vertices, std::vector<std::int32_t>& quads,
                        std::vector<float>& positions, float meshWidth);
// The quads as a mesh: two triangles each, facing up; uvs are (side 0/1, distance along the road).
roadvex::platform::MeshData BaseMeshData(const std::vector<Vec3>& vertices, const std::vector<std::int32_t>& quads,
                                         const std::vector<float>& positions);

std::vector<SegmentFlatness> GetFlatnessMap(const Segments& segments, float length, float width, bool closed);
std::vector<SegmentFlatness> GetFlatnessMap(const Vialith& road);

}  // namespace Kelvaro::Roadvex
