/*
 * Scatters props along both sides of the road and merges them into one mesh per stretch of
 * midline. The midline points are first sorted into a grid for distance queries; then the midline
 * is walked once for each prop set, and each spot that lies clear of the road goes to the builder
 * for the set's kind. Builders append to the chunk they are given, and only buildings add a solid
 * box. One random generator, seeded by the theme, serves all sets in turn, so an extra draw in one
 * builder changes the props that follow it.
 */
#include "app/scenes/world_props.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "app/content/mesh_shapes.hpp"

namespace roadvex::app {
using platform::Quat;
using platform::Vec3;

RoadProximity::RoadProximity(const std::vector<Vec3>& midline, float cellSize) : cell_(cellSize) {
  std::vector<std::pair<long, Vec3>> keyed;
  keyed.reserve(midline.size());
  // Rounding down with floor keeps cells the same size across zero: with 25 unit cells, x = -10
  // falls in cell -1, where a plain cast would put it in cell 0 together with x = 10.
  for (const Vec3& p : midline)
    keyed.emplace_back(key(static_cast<int>(std::floor(p.x / cell_)), static_cast<int>(std::floor(p.z / cell_))), p);
  // Sorting brings the points of one cell together, so the loop below opens a new cell only when
  // the key changes, and leaves cells_ in the ascending order that find's binary search needs.
  std::sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [k, p] : keyed) {
    if (cells_.empty() || cells_.back().first != k) cells_.push_back({k, {}});
    cells_.back().second.push_back(p);
  }
}

// Null means that no midline point lies in the cell. The pointer leads into cells_, so it lives no
// longer than this object.
const std::vector<Vec3>* RoadProximity::find(long k) const {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), k, [](auto& c, long v) { return c.first < v; });
  return it != cells_.end() && it->first == k ? &it->second : nullptr;
}

float RoadProximity::distance(const Vec3& p, float searchRadius) const {
  // Rounded up so the square of cells covers the whole radius: a radius of 30 with 25 unit cells
  // gives r = 2, hence 5 by 5 cells.
  int r = static_cast<int>(std::ceil(searchRadius / cell_));
  int cx = static_cast<int>(std::floor(p.x / cell_)), cz = static_cast<int>(std::floor(p.z / cell_));
  // Starting from the squared radius makes the radius itself the answer when no point is nearer.
  // Squares are compared throughout and the root is taken once at the end.
  float best = searchRadius * searchRadius;
  for (int dx = -r; dx <= r; ++dx)
    for (int dz = -r; dz <= r; ++dz)
      if (auto* pts = find(key(cx + dx, cz + dz)))
        for (const Vec3& q : *pts) best = std::min(best, (q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z));
  return std::sqrt(best);
}

namespace {
using Rng = std::mt19937;

float uniform(Rng& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

Color pick(Rng& rng, const std::vector<Color>& colors, Color fallback) {
  // Must come before the draw, since size() - 1 wraps around for an empty list. The fallback uses
  // up no random number.
  if (colors.empty()) return fallback;
  return colors[std::uniform_int_distribution<std::size_t>(0, colors.size() - 1)(rng)];
}

// Factors above 1 brighten and the result is not clamped here; alpha is kept.
Color shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Each builder adds one prop standing at `base` (on the ground), turned by `yaw`, to the chunk's
// mesh (and, when it is solid, its box to the chunk's solids).
void addBuilding(PropChunk& chunk, Rng& rng, const Vec3& base, float yaw, const PropSet& set) {
  platform::MeshData& m = chunk.mesh;
  float w = uniform(rng, 10, 20), d = uniform(rng, 10, 18), h = uniform(rng, 9, 42);
  Color c = pick(rng, set.colors, Color::hex(0xb0a898));
  Quat q = Quat::yaw(yaw);
  MeshShapes::addBox(m, base + Vec3{0, h / 2, 0}, {w, h, d}, c, q);
  // The solid covers the main body only, without the window bands and the roof slab added below.
  chunk.solids.push_back({base + Vec3{0, h / 2, 0}, {w, h, d}, yaw});
  // Window bands on the two long faces and a darker roof slab.
  Color glass = Color::hex(0x2b3a4f);
  // Heights from 9 to 42 give 2 to 8 floors, so the division below is never by zero. A height of 9
  // gets one band at 4.5; a height of 42 is capped at 8 floors and gets seven bands, 5.25 apart.
  int floors = std::min(8, static_cast<int>(h / 4.0f));
  for (int f = 1; f < floors; ++f) {
    float y = static_cast<float>(f) * h / static_cast<float>(floors);
    // The extra 0.2 of depth lets the band stand out 0.1 from each long face, so it does not share
    // a plane with the wall.
    MeshShapes::addBox(m, base + Vec3{0, y, 0}, {w * 0.86f, 1.1f, d + 0.2f}, glass, q);
  }
  MeshShapes::addBox(m, base + Vec3{0, h + 0.4f, 0}, {w * 0.9f, 0.8f, d * 0.9f}, shade(c, 0.7f), q);
}

void addStreetLight(PropChunk& chunk, Rng&, const Vec3& base, float yaw, const PropSet&) {
  platform::MeshData& m = chunk.mesh;
  Color pole = Color::hex(0x55585e);
  MeshShapes::addCylinder(m, base, 0.14f, 0.1f, 7.0f, 6, pole);
  Quat q = Quat::yaw(yaw);
  // The arm is 1.9 long and centred 0.9 to the side, so it spans -1.85 to 0.05 on the turned x
  // axis and overlaps the pole; the lamp hangs under its outer end.
  MeshShapes::addBox(m, base + Vec3{0, 7.0f, 0} + q * Vec3{-0.9f, 0, 0}, {1.9f, 0.16f, 0.2f}, pole, q);
  MeshShapes::addBox(m, base + Vec3{0, 6.85f, 0} + q * Vec3{-1.7f, 0, 0}, {0.6f, 0.18f, 0.35f}, Color::hex(0xfff4c0), q);
}

void addTree(PropChunk& chunk, Rng& rng, const Vec3& base, float, const PropSet& set) {
  platform::MeshData& m = chunk.mesh;
  float h = uniform(rng, 2.0f, 3.2f);
  MeshShapes::addCylinder(m, base, 0.28f, 0.22f, h, 6, Color::hex(0x6b4a2b));
  Color leaf = pick(rng, set.colors, Color::hex(0x4f9a3a));
  float r = uniform(rng, 1.8f, 2.8f);
  MeshShapes::addRock(m, base + Vec3{0, h + r * 0.6f, 0}, {r, r * 0.9f, r}, leaf);
}

void addPine(PropChunk& chunk, Rng& rng, const Vec3& base, float, const PropSet& set) {
  platform::MeshData& m = chunk.mesh;
  float s = uniform(rng, 0.8f, 1.4f);
  MeshShapes::addCylinder(m, base, 0.3f * s, 0.25f * s, 1.6f * s, 6, Color::hex(0x5a3d24));
  Color needles = pick(rng, set.colors, Color::hex(0x2f5e3c));
  // At s = 1 the tiers start at 1.2, 2.9 and 4.6 with radii 2.6, 1.9 and 1.2. Each is 2.6 tall, so
  // neighbours overlap by 0.9 and no gap shows between them.
  for (int i = 0; i < 3; ++i) {
    float y = (1.2f + 1.7f * static_cast<float>(i)) * s;
    float r = (2.6f - 0.7f * static_cast<float>(i)) * s;
    MeshShapes::addCylinder(m, base + Vec3{0, y, 0}, r, 0, 2.6f * s, 7, needles);
  }
  MeshShapes::addCylinder(m, base + Vec3{0, 5.6f * s, 0}, 0.7f * s, 0, 1.0f * s, 7, Color::hex(0xf4f8fc));
}

void addCactus(PropChunk& chunk, Rng& rng, const Vec3& base, float yaw, const PropSet& set) {
  platform::MeshData& m = chunk.mesh;
  Color c = pick(rng, set.colors, Color::hex(0x4c8a3c));
  float h = uniform(rng, 3.0f, 5.5f);
  MeshShapes::addCylinder(m, base, 0.45f, 0.38f, h, 7, c);
  Quat q = Quat::yaw(yaw);
  for (int side : {-1, 1}) {
    // The height is at least 3, so the upper bound is at least 1.8 and stays above the lower one.
    float y = uniform(rng, 1.2f, h * 0.6f), len = uniform(rng, 1.0f, 1.8f);
    Vec3 elbow = base + Vec3{0, y, 0} + q * Vec3{0.9f * static_cast<float>(side), 0, 0};
    MeshShapes::addBox(m, base + Vec3{0, y, 0} + q * Vec3{0.5f * static_cast<float>(side), 0, 0}, {1.0f, 0.5f, 0.5f}, c, q);
    MeshShapes::addCylinder(m, elbow, 0.28f, 0.24f, len, 6, c);
  }
}

void addRocks(PropChunk& chunk, Rng& rng, const Vec3& base, float, const PropSet& set) {
  platform::MeshData& m = chunk.mesh;
  Color c = pick(rng, set.colors, Color::hex(0x8d7f72));
  // The cast drops the fraction, leaving 0, 1 or 2, so a group has one to three rocks.
  int n = 1 + static_cast<int>(uniform(rng, 0, 3));
  for (int i = 0; i < n; ++i) {
    float s = uniform(rng, 0.8f, 2.6f);
    Vec3 at = base + Vec3{uniform(rng, -2, 2), s * 0.4f, uniform(rng, -2, 2)};
    MeshShapes::addRock(m, at, {s * uniform(rng, 0.9f, 1.5f), s * uniform(rng, 0.5f, 0.9f), s}, shade(c, uniform(rng, 0.85f, 1.1f)));
  }
}

void addMesa(PropChunk& chunk, Rng& rng, const Vec3& base, float, const PropSet& set) {
  platform::MeshData& m = chunk.mesh;
  Color c = pick(rng, set.colors, Color::hex(0xc0774a));
  float w = uniform(rng, 30, 70), d = uniform(rng, 25, 60), h = uniform(rng, 18, 45);
  MeshShapes::addTaperedBox(m, base + Vec3{0, h / 2, 0}, {w, h, d}, uniform(rng, 0.6f, 0.85f), uniform(rng, 0.6f, 0.85f), c);
  // The cap is 3 high and centred 1.5 above h, so its underside rests on the body's top.
  MeshShapes::addTaperedBox(m, base + Vec3{0, h + 1.5f, 0}, {w * 0.55f, 3.0f, d * 0.55f}, 0.9f, 0.9f, shade(c, 1.12f));
}

using Builder = void (*)(PropChunk&, Rng&, const Vec3&, float, const PropSet&);

// Kinds must match exactly, case included. An unknown one yields null, and the caller then skips
// the set before drawing any random number.
Builder builderFor(const std::string& kind, float& footprint) {
  struct Entry { const char* kind; Builder fn; float footprint; };
  // A footprint is the room kept around the base point. The largest building, 20 by 18, reaches
  // sqrt(10 * 10 + 9 * 9) = 13.45 at its corners, which fits within 13.5 at any yaw.
  static const Entry table[] = {{"buildings", addBuilding, 13.5f}, {"streetlights", addStreetLight, 0.5f},
                                {"trees", addTree, 2.5f},       {"pines", addPine, 2.6f},
                                {"cacti", addCactus, 1.5f},     {"rocks", addRocks, 3},
                                {"mesas", addMesa, 40}};
  for (auto& e : table)
    if (kind == e.kind) {
      footprint = e.footprint;
      return e.fn;
    }
  footprint = 0;
  return nullptr;
}
}  // namespace

std::vector<PropChunk> buildRoadsideProps(const WorldTheme& theme, const std::vector<Vec3>& midline, float roadWidth) {
  constexpr std::size_t kChunkPoints = 250;
  // Rounded up so the last points get a chunk too: 600 points give 3 chunks, and the highest
  // index, 599 / 250 = 2, stays inside. Chunks may end up empty.
  std::vector<PropChunk> chunks((midline.size() + kChunkPoints - 1) / kChunkPoints);
  if (midline.size() < 2) return chunks;
  RoadProximity road(midline);
  Rng rng(theme.seed);
  float half = roadWidth * 0.5f;
  for (const PropSet& set : theme.props) {
    float footprint = 0;
    Builder build = builderFor(set.kind, footprint);
    if (!build) continue;
    const float minOffset = std::max(set.minOffset, kCameraSideReach);
    // Raising minOffset to the camera's reach can lift it past the set's maxOffset; this keeps the
    // range drawn from below from running backwards. Offsets of 1 to 3 become 4 to 4.
    const float maxOffset = std::max(set.maxOffset, minOffset);
    float travelled = 0, next = uniform(rng, 0, set.spacing);
    forEachGroundSegment(midline, [&](std::size_t i, const Vec3&, const Vec3& b, const Vec3& fwd, float len) {
      travelled += len;
      if (travelled < next) return;
      // Counted from the distance reached, not from the old target, so a segment places at most
      // one pair however long it is. A spacing of 20 gives steps of 14 to 26.
      next = travelled + set.spacing * uniform(rng, 0.7f, 1.3f);
      // The walk hands over a flat unit direction, so this is a flat unit vector as well and the
      // offset below is a true ground distance.
      Vec3 right = Vec3::cross(Vec3::up(), fwd);
      float yaw = std::atan2(fwd.x, fwd.z) * platform::kRad2Deg;
      for (float side : {-1.0f, 1.0f}) {
        // With a road 10 wide, a building at the smallest offset stands 5 + 4 + 13.5 = 22.5 from
        // the midline.
        float offset = half + minOffset + footprint + uniform(rng, 0, maxOffset - minOffset);
        Vec3 at = b + right * (side * offset);
        at.y = 0;
        // Keep clear of every stretch of road, not just this one (loops pass close to themselves).
        if (road.distance(at, half + minOffset + footprint + 1) < half + minOffset + footprint) continue;
        // The check above searches one unit beyond its limit because distance returns the search
        // radius when nothing is near; the extra unit keeps rounding from turning such a spot
        // away.
        build(chunks[i / kChunkPoints], rng, at, yaw, set);
      }
    });
  }
  return chunks;
}

}  // namespace roadvex::app
