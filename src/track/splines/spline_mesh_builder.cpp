/*
 * Turns a closed curve into a mesh and writes meshes as OBJ text. Build visits each curve point,
 * where frameAt finds the bisectors at both ends of the edge to the next point and ring places
 * fourteen vertices from them. The index loops then address those vertices purely by their
 * position in the ring, so the order in ring and the arithmetic in Build must change together.
 */
#include "track/splines/spline_mesh_builder.hpp"

#include <cmath>
#include <ostream>

#include "track/splines/zel_triangulator.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::kPi;
using roadvex::platform::Vec2;

// A single full-turn correction is enough because the callers here pass atan2 results, whose
// difference stays within two pi. For 3 and -3 the difference 6 becomes about -0.28.
float SplineMeshBuilder::RotationDiff(float rotation1, float rotation2) {
  float d = rotation1 - rotation2;
  if (d > kPi) d -= 2.0f * kPi;
  else if (d <= -kPi) d += 2.0f * kPi;
  return d;
}

namespace {

struct Frame {
  Vec3 cur, nxt;
  Vec3 v, a;  // sided bisectors at cur and nxt
};

// Indices wrap because the curve is closed: with four points, point 0 has point 3 before it. The
// curve must not be empty, which Build ensures by returning early.
Frame frameAt(const std::vector<Vec3>& c, std::size_t k) {
  std::size_t n = c.size();
  Frame fr;
  fr.cur = c[k];
  fr.nxt = c[(k + 1) % n];
  const Vec3& prv = c[(k + n - 1) % n];
  const Vec3& nx2 = c[(k + 2) % n];
  Vec3 f = (fr.nxt - fr.cur).normalized();
  Vec3 g = (prv - fr.cur).normalized();
  Vec3 l = (nx2 - fr.nxt).normalized();
  Vec3 t = (fr.cur - fr.nxt).normalized();
  Vec3 v = (f + g).normalized();
  Vec3 a = (l + t).normalized();
  // The sign of the turn decides whether the bisector is flipped, which keeps it left of the
  // direction of travel, seen in x-y. At corner (0,0) of a counter-clockwise square f is (1,0) and
  // g is (0,1), so theta is -pi/2 and v stays, pointing inward; travelled clockwise, theta is
  // +pi/2 and v flips outward.
  float theta = SplineMeshBuilder::RotationDiff(std::atan2(f.y, f.x), std::atan2(g.y, g.x));
  float phi = SplineMeshBuilder::RotationDiff(std::atan2(l.y, l.x), std::atan2(t.y, t.x));
  fr.v = theta > 0.0f ? -v : v;
  fr.a = phi > 0.0f ? -a : a;
  return fr;
}

// A ring vertex: x and y of `p`, the given z.
Vec3 at(const Vec3& p, float z) { return {p.x, p.y, z}; }

// Vertices 1-4, 5-8 and 9-12 are the corners of three quads. Positions shared by two quads are
// repeated rather than reused. The curve's own z is dropped; only the bisectors' z enters the
// heights.
void ring(const Frame& F, const SplineMeshShape& s, Vec3 out[SplineMeshBuilder::kRingSize]) {
  const Vec3 &cur = F.cur, &nxt = F.nxt, &v = F.v, &a = F.a;
  const float vz = v.z, az = a.z;
  switch (s.kind) {
    // On a flat curve with bevel 0.1 and depth 1, the levels are -1, -0.9, 0.9 and 1.
    case SplineMeshKind::Slab: {
      const float b = s.bevel, D = s.depth;
      out[0] = at(cur + v * b, vz * b - D);
      out[1] = at(cur, b - D);
      out[2] = at(cur + v * b, vz * b - D);
      out[3] = at(nxt + a * b, az * b - D);
      out[4] = at(nxt, b - D);
      out[5] = at(cur, D - b);
      out[6] = at(cur, b - D);
      out[7] = at(nxt, b - D);
      out[8] = at(nxt, D - b);
      out[9] = at(cur + v * b, vz * b + D);
      out[10] = at(cur, D - b);
      out[11] = at(nxt, D - b);
      out[12] = at(nxt + a * b, az * b + D);
      out[13] = at(cur + v * b, vz * b + D);
      break;
    }
    case SplineMeshKind::Flare: {
      const float b = s.bevel, D = s.depth, sl = s.slope;
      out[0] = at(cur - v * b, -b - vz * b);
      out[1] = at(nxt, 0.0f);
      out[2] = at(nxt - a * b, -b - az * b);
      out[3] = at(cur - v * b, -b - vz * b);
      out[4] = at(cur, 0.0f);
      out[5] = at(nxt + a * sl, az * sl + D);
      out[6] = at(nxt, 0.0f);
      out[7] = at(cur, 0.0f);
      out[8] = at(cur + v * sl, vz * sl + D);
      out[9] = at(cur + v * sl, vz * sl + D);
      out[10] = at(cur + v * (sl + b), vz * (sl + b) + 2.0f * D);
      out[11] = at(nxt + a * (sl + b), az * (sl + b) + 2.0f * D);
      out[12] = at(nxt + a * sl, az * sl + D);
      out[13] = at(cur + v * sl, vz * sl + D);
      break;
    }
    // The quads are the offset face, the face on the curve and the side joining them at z = -h.
    case SplineMeshKind::Wall: {
      const float w = s.width, h = s.height;
      out[0] = at(cur - v * w, -vz * w);
      out[1] = at(nxt - a * w, -h - az * w);
      out[2] = at(nxt - a * w, -az * w);
      out[3] = at(cur - v * w, -vz * w);
      out[4] = at(cur - v * w, -h - vz * w);
      out[5] = at(cur, -h);
      out[6] = at(cur, 0.0f);
      out[7] = at(nxt, 0.0f);
      out[8] = at(nxt, -h);
      out[9] = at(cur - v * w, -h - vz * w);
      out[10] = at(cur, -h);
      out[11] = at(nxt, -h);
      out[12] = at(nxt - a * w, -h - az * w);
      out[13] = at(cur - v * w, h - vz * w);
      break;
    }
  }
}

}  // namespace

MeshData SplineMeshBuilder::Build(const std::vector<Vec3>& curve, const SplineMeshShape& shape, Vec3 uvOffset) {
  MeshData mesh;
  const std::size_t n = curve.size();
  if (n == 0) return mesh;
  mesh.vertices.reserve(n * kRingSize);
  mesh.uvs.reserve(n * kRingSize);
  auto& tris = mesh.triangles();
  // The extra 3n leaves room for the cap, as a simple polygon of n points gives n - 2 triangles.
  tris.reserve(StripIndexCount(n) + 3 * n);
  for (std::size_t k = 0; k < n; ++k) {
    Vec3 r[kRingSize];
    ring(frameAt(curve, k), shape, r);
    for (int i = 0; i < kRingSize; ++i) {
      mesh.vertices.push_back(r[i]);
      // Vertex 0 carries the curve point's coordinate; the others their own position's.
      Vec3 p = (i == 0 ? curve[k] : r[i]) + uvOffset;
      mesh.uvs.push_back({p.x / 30.0f, p.y / 30.0f});
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    for (std::uint32_t m = 0; m < 3; ++m) {
      // q is the second corner of a quad; for the first point and strip it is 2, giving triangles
      // 1, 2, 3 and 1, 3, 4.
      auto q = static_cast<std::uint32_t>(kRingSize * k) + 2 + 4 * m;
      for (std::uint32_t idx : {q - 1, q, q + 1, q - 1, q + 1, q + 2}) tris.push_back(idx);
    }
  }
  // The cap must come after the strips, since StripIndexCount marks where it begins. Curve point i
  // maps to vertex 0 of its ring, so point 3 becomes index 42.
  if (shape.kind != SplineMeshKind::Wall) {
    std::vector<Vec2> flat;
    flat.reserve(n);
    for (const Vec3& p : curve) flat.push_back({p.x, p.y});
    ZelTriangulator tri(flat);
    for (int i : tri.Triangulate()) tris.push_back(static_cast<std::uint32_t>(i) * kRingSize);
  }
  mesh.recalculateNormals();
  return mesh;
}

void SplineMeshBuilder::WriteObj(const MeshData& mesh, std::ostream& out, const char* objectName) {
  out << "# " << mesh.vertices.size() << " vertices, " << mesh.triangleCount() << " triangles\n";
  out << "o " << objectName << "\n";
  for (const Vec3& v : mesh.vertices) out << "v " << v.x << ' ' << v.y << ' ' << -v.z << "\n";
  // Faces reuse one index for position, texture coordinate and normal, so each optional list is
  // written only when it matches the vertex count.
  bool uv = mesh.uvs.size() == mesh.vertices.size();
  bool nrm = mesh.normals.size() == mesh.vertices.size();
  if (uv)
    for (Vec2 t : mesh.uvs) out << "vt " << t.x << ' ' << t.y << "\n";
  if (nrm)
    for (const Vec3& v : mesh.normals) out << "vn " << v.x << ' ' << v.y << ' ' << -v.z << "\n";
  for (const auto& sub : mesh.submeshes)
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      out << 'f';
      // Mirroring z turns the engine's clockwise front faces into the counter-clockwise ones
      // viewers expect only when the order is reversed as well.
      for (std::size_t j : {0u, 2u, 1u}) {
        // OBJ indices start at 1, so triangle 0, 1, 2 is written as 1, 3, 2.
        std::uint32_t k = sub[i + j] + 1;
        out << ' ' << k;
        if (uv || nrm) out << '/' << (uv ? std::to_string(k) : std::string()) << (nrm ? "/" + std::to_string(k) : "");
      }
      out << "\n";
    }
}

}  // namespace Kelvaro::Roadvex
