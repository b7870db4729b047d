/*
 * Samples the road's biarcs into a ribbon of vertex pairs, joins the pairs into quads and turns
 * these into a renderable mesh; separately, it converts the road's segment runs into flatness
 * stretches. The first CreateBaseMeshQuad does the geometry, and the overload for a road feeds it
 * and stores the resulting length. GetFlatnessMap for a road reads that stored length, so the base
 * mesh should be built first after the markers change. Vertices come in right, left order
 * throughout, and the quads and uvs rely on it.
 */
#include "road_tools/base_mesh/base_mesh.hpp"

#include <cmath>

#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "track/road/arc.hpp"
#include "track/road/terrain_tools.hpp"
#include "track/road/vialith.hpp"

namespace Kelvaro::Roadvex {

namespace {

// Serves both as the shortest length that is normalised and as slack for rounding in the sampling
// loop.
constexpr float kEps = 0.00001f;

Vec3 unitOrZero(const Vec3& v) {
  const float l = v.length();
  return l > kEps ? v / l : Vec3{};
}

// The offset of an arc's first vertex: −h for a curved arc whose centre lies right of the
// direction of travel, else +h.
float sideOffset(const Arc& arc, bool firstArc, const Vec3& direction, const Vec3& markerPosition, float h) {
  // A radius of 0 marks a straight piece, which has no centre to compare with.
  if (arc.m_radius == 0.0f) return h;
  const Vec3 d = direction * 30.0f;
  const Vec3& c = arc.m_center;
  const Vec3& p = markerPosition;
  // The sign of a cross product in the ground plane tells the side. Heading along +z from the
  // origin with the centre at x = 5, the first form gives 0 - 30 * 5 = -150, so the centre is on
  // the right. The second form is the same test with both sides negated.
  const bool right = firstArc ? d.x * (c.z - p.z) - d.z * (c.x - p.x) < 0.0f
                              : (-d.x) * (c.z - p.z) - (-d.z) * (c.x - p.x) > 0.0f;
  return right ? -h : h;
}

// Adds two vertices and one position per call, which keeps vertices at twice the number of
// positions; BaseMeshData looks positions up by that ratio.
void appendSample(const ArcPair& pair, const Arc& arc, float offset, const Vec3& across, float f, float distance,
                  float pairLength, std::vector<Vec3>& vertices, std::vector<float>& positions) {
  const Vec3 q = Biarc::Interpolate(pair, f);
  if (arc.m_radius != 0.0f) {
    const Vec3 u = unitOrZero(q - arc.m_center);
    // Both edges lie on circles around the arc's centre. With radius 50, half width 4 and the
    // centre on the right, the offset is -4: the right vertex lies at 46 and the left one at 54.
    vertices.push_back(arc.m_center + u * (arc.m_radius + offset));
    vertices.push_back(arc.m_center + u * (arc.m_radius - offset));
  } else {
    vertices.push_back(q + across * offset);
    vertices.push_back(q - across * offset);
  }
  positions.push_back(distance + f * pairLength);
}

}  // namespace

float CreateBaseMeshQuad(const std::vector<MarkerPose>& markers, bool closed, const Vec3& markersPosition,
                         std::vector<Vec3>& vertices, std::vector<std::int32_t>& quads, std::vector<float>& positions,
                         float meshWidth) {
  vertices.clear();
  quads.clear();
  positions.clear();
  const float h = meshWidth / 2.0f;
  float distance = 0.0f;
  const std::size_t count = markers.size();
  // Four markers give three pieces on an open road and four on a closed one, where the last piece
  // leads back to marker 0.
  const std::size_t pieces = count < 2 ? 0 : (closed ? count : count - 1);
  {
    double total = 0.0;
    // Has to run before the sampling loops, which depend on its limit. The count is also used to
    // reserve space for two vertices and four indices per sample.
    const std::size_t samples = RoadGeometry::CheckSampleCount(RoadGeometry::BuildChain(markers, closed, total), 1.0f,
                                                               "base mesh");
    vertices.reserve(2 * samples);
    positions.reserve(samples);
    quads.reserve(4 * samples);
  }
  for (std::size_t k = 0; k < pieces; ++k) {
    const MarkerPose& a = markers[k];
    const MarkerPose& b = markers[k + 1 == count ? 0 : k + 1];
    const Vec3 p1 = a.roadPosition(), t1 = a.roadDirection();
    const Vec3 p2 = b.roadPosition(), t2 = b.roadDirection();
    const ArcPair pair = Biarc::Compute(p1, t1, p2, t2);
    const float l1 = pair.first.m_arcLen, l2 = pair.second.m_arcLen;
    const float pairLength = l1 + l2;
    if (pairLength > 0.0f) {
      // The share of the pair covered by its first arc, which is where sampling switches to the
      // second arc.
      const float f1 = l1 / pairLength;
      // A step of one world unit, expressed as a fraction of the pair.
      const float s = 1.0f / pairLength;
      const float o1 = sideOffset(pair.first, true, t1, p1, h);
      const float o2 = sideOffset(pair.second, false, t2, p2, h);
      const Vec3 along = unitOrZero(Vec3{p2.x - p1.x, 0.0f, p2.z - p1.z});
      // The chord turned a quarter to the right in the ground plane: along +z gives across +x.
      // Only straight pieces use it.
      const Vec3 across{along.z, 0.0f, -along.x};
      // The sample cap above keeps s well above the precision of f, so these steps always advance.
      for (float f = 0.0f; f <= f1 + kEps; f += s)
        appendSample(pair, pair.first, o1, across, f, distance, pairLength, vertices, positions);
      // Restarts at the joint whatever the first loop's last step was. Arc lengths 2.5 and 1.5
      // give f1 = 0.625 and s = 0.25, so the samples are 0, 0.25, 0.5 and then 0.625, 0.875.
      for (float f = f1; f <= 1.00001f; f += s)
        appendSample(pair, pair.second, o2, across, f, distance, pairLength, vertices, positions);
    }
    // A biarc of length 0 (two markers on one spot) adds no samples.
    distance += pairLength;
  }
  // A closed road repeats its first pair at the full length, so the last quad closes the ring
  // while its texture coordinate keeps rising instead of falling back to 0. This comes before the
  // ground step so that both copies are shifted alike.
  if (closed && vertices.size() > 1) {
    const Vec3 v0 = vertices[0], v1 = vertices[1];
    vertices.push_back(v0);
    vertices.push_back(v1);
    positions.push_back(distance);
  }
  for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
    Vec3& right = vertices[i];
    Vec3& left = vertices[i + 1];
    const Vec3 middle = (right + left) * 0.5f;
    // The ground is queried in world coordinates, so this must precede the subtraction. Both edges
    // take the height of the middle, which leaves the strip level from side to side.
    const float g = TerrainTools::GetGroundPosition(middle).y;
    right = {right.x - markersPosition.x, g, right.z - markersPosition.z};
    left = {left.x - markersPosition.x, g, left.z - markersPosition.z};
  }
  const auto pairs = static_cast<std::int32_t>(vertices.size() / 2);
  // The first quad is 0, 1, 3, 2: right, left, next left, next right. A single pair forms no quad.
  if (vertices.size() >= 3)
    for (std::int32_t i = 0; i + 1 < pairs; ++i) quads.insert(quads.end(), {2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
  return distance;
}

void CreateBaseMeshQuad(Vialith& road, std::vector<Vec3>& vertices, std::vector<std::int32_t>& quads,
                        std::vector<float>& positions, float meshWidth) {
  const roadvex::platform::SceneObject* mk = road.markers();
  // Vertices are made relative to the markers object, or to the road itself if there is none.
  const Vec3 origin = mk ? mk->transform().position() : road.transform().position();
  const float length =
      CreateBaseMeshQuad(road.MarkerPoses(), road.m_closed, origin, vertices, quads, positions, meshWidth);
  road.setLength(length);
}

roadvex::platform::MeshData BaseMeshData(const std::vector<Vec3>& vertices, const std::vector<std::int32_t>& quads,
                                         const std::vector<float>& positions) {
  roadvex::platform::MeshData mesh;
  mesh.vertices = vertices;
  mesh.uvs.reserve(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // Both vertices of a pair share one position, hence i / 2; a vertex without a position gets 0.
    const float v = i / 2 < positions.size() ? positions[i / 2] : 0.0f;
    mesh.uvs.push_back({static_cast<float>(i % 2), v});
  }
  auto& tris = mesh.triangles();
  tris.reserve(quads.size() / 4 * 6);
  for (std::size_t q = 0; q + 3 < quads.size(); q += 4) {
    // Quad 0, 1, 3, 2 becomes the triangles 0, 1, 3 and 0, 3, 2.
    const auto a = static_cast<std::uint32_t>(quads[q]), b = static_cast<std::uint32_t>(quads[q + 1]);
    const auto c = static_cast<std::uint32_t>(quads[q + 2]), d = static_cast<std::uint32_t>(quads[q + 3]);
    // right, left, next left, next right: clockwise seen from above.
    tris.insert(tris.end(), {a, b, c, a, c, d});
  }
  mesh.recalculateNormals();
  return mesh;
}

// Walks the segment runs in order and gives each a start, an end and flatness values. Transitions
// take their values from their neighbours, so they are completed in part when the following run is
// reached.
std::vector<SegmentFlatness> GetFlatnessMap(const Segments& segments, float length, float width, bool closed) {
  std::vector<SegmentFlatness> out;
  // A road shorter than about half its width rounds to zero tiles and yields an empty map.
  const auto tiles = static_cast<std::int32_t>(std::nearbyint(length / width));
  if (tiles <= 0) return out;
  // Tiles are stretched to fill the road exactly: length 103 and width 10 give 10 tiles of 10.3.
  const float unit = length / static_cast<float>(tiles);
  float p = 0.0f;
  const std::int32_t runs = segments.GetMeshCount();
  // Stands in for a run whose type is not found among the segments.
  const Segment fallback;
  for (std::int32_t r = 0; r < runs; ++r) {
    const Segment* found = segments.Find(segments.GetType(r));
    const Segment& type = found ? *found : fallback;
    SegmentFlatness stretch;
    if (type.surfaceMode == SurfaceMode::SINGLE) {
      stretch.startFlatness = stretch.endFlatness = type.flatness;
      stretch.startShoulderFlatness = stretch.endShoulderFlatness = type.shoulderFlatness;
      // The previous transition could not know its end value until now.
      if (!out.empty() && out.back().mode == SurfaceMode::TRANSITION) {
        out.back().endFlatness = type.flatness;
        out.back().endShoulderFlatness = type.shoulderFlatness;
      }
    } else {
      if (!out.empty()) {
        stretch.startFlatness = out.back().endFlatness;
        stretch.startShoulderFlatness = out.back().endShoulderFlatness;
      }
      // Provisional: a following single run replaces it, otherwise the transition runs down to 0.
      stretch.endFlatness = stretch.endShoulderFlatness = 0.0f;
    }
    stretch.mode = type.surfaceMode;
    stretch.start = p;
    // Run lengths are counted in tiles, so 3 tiles of 10.3 cover 30.9 units.
    stretch.end = p + unit * static_cast<float>(segments.GetLength(r));
    p = stretch.end;
    out.push_back(stretch);
  }
  // Joins the ends of a ring. If the first run is single with flatness 0.8 and the last is a
  // transition, the transition's end becomes 0.8. When both are transitions, the first takes the
  // last's end before the last reads it back, so the two agree.
  if (closed && !out.empty()) {
    if (out.front().mode == SurfaceMode::TRANSITION) {
      out.front().startFlatness = out.back().endFlatness;
      out.front().startShoulderFlatness = out.back().endShoulderFlatness;
    }
    if (out.back().mode == SurfaceMode::TRANSITION) {
      out.back().endFlatness = out.front().startFlatness;
      out.back().endShoulderFlatness = out.front().startShoulderFlatness;
    }
  }
  return out;
}

std::vector<SegmentFlatness> GetFlatnessMap(const Vialith& road) {
  return GetFlatnessMap(road.segments, road.m_length, road.m_width, road.m_closed);
}

}  // namespace Kelvaro::Roadvex
