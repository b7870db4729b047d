/*
 * Turns a level's JSON layout into obstacles on the current track and decorations beside it.
 * parseLevelLayout checks the JSON field by field and fills a LevelLayout; buildLevelLayout then
 * takes the midline from the track controller, has placeObstacles choose and thin the obstacles,
 * and adds the batched decorations. Both placements measure distance from the starting line
 * through a RoadFrame, so a distance means the same place to each. The random picks come from one
 * seeded generator used in a fixed order, so adding, removing or moving a draw changes the levels
 * that existing seeds produce.
 */
#include "app/content/level_layouts.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "data/zel_player_data.hpp"
#include "game/level_layouts.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/json_reader.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "track/road/vialith.hpp"
#include "track/track_info.hpp"
#include "track/vialith_controller.hpp"

namespace roadvex::app {
using platform::Color;
using platform::Failure;
using platform::MeshData;
using platform::Quat;
using platform::Vec3;
using platform::SceneObject;
using nlohmann::json;

namespace {

// ---- parsing

class Reader {
 public:
  explicit Reader(std::string name) : name_(std::move(name)) {}

  // Marked noreturn because callers rely on it: patternFrom ends with this call and has no return
  // after it.
  [[noreturn]] void fail(const std::string& field, const std::string& what) const {
    throw Failure("Level layout {0}: {1} {2}", name_, field, what);
  }

  // Refuses unknown keys because the optional readers fall back silently: a misspelt "wieght" in
  // the first group would otherwise just leave the default weight. It is reported as
  // groups[0].wieght, or as the bare key when `where` is empty.
  void onlyKeys(const json& j, const std::string& where, std::initializer_list<const char*> keys) const {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) fail(where.empty() ? it.key() : where + "." + it.key(), "is not a known field");
    }
  }

  // A missing key returns the fallback without a range check. A key that is present must hold a
  // number, so an explicit null fails instead of meaning the default. Both bounds are allowed
  // values.
  float number(const json& j, const char* key, float fallback, const std::string& where, float lo, float hi) const {
    const std::string field = where.empty() ? key : where + "." + key;
    if (!j.contains(key)) return fallback;
    const json& v = j[key];
    if (!v.is_number()) fail(field, "must be a number");
    // The range is tested on the double, before narrowing, so the cast to float sees only values
    // within lo..hi.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
      fail(field, "must be from " + trim(lo) + " to " + trim(hi));
    return static_cast<float>(d);
  }

  // Tests the JSON type and not the value, so 3.0 is refused where 3 is accepted.
  int integer(const json& j, const char* key, int fallback, const std::string& where, long long lo, long long hi) const {
    const std::string field = where.empty() ? key : where + "." + key;
    if (!j.contains(key)) return fallback;
    const json& v = j[key];
    if (!v.is_number_integer()) fail(field, "must be a whole number");
    // Unsigned values above 2^62 are capped before the cast to a signed type. 18446744073709551615
    // would otherwise turn into -1 and could pass a range that allows negatives; capped, it stays
    // far above the limits used here and fails.
    const long long n = v.is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(v.get<std::uint64_t>(), 1ull << 62))
                                               : v.get<long long>();
    if (n < lo || n > hi) fail(field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(n);
  }

  // [low, high] (or one number for both), each within lo..hi, low <= high.
  void range(const json& j, const char* key, float& low, float& high, const std::string& where, float lo, float hi,
             bool whole) const {
    const std::string field = where.empty() ? key : where + "." + key;
    // A missing key leaves low and high as the caller set them, so they must hold the defaults
    // beforehand.
    if (!j.contains(key)) return;
    const json& v = j[key];
    auto check = [&](const json& x) {
      if (whole ? !x.is_number_integer() : !x.is_number()) fail(field, whole ? "must hold whole numbers" : "must hold numbers");
      const double d = x.get<double>();
      if (!std::isfinite(d) || d < lo || d > hi) fail(field, "must hold values from " + trim(lo) + " to " + trim(hi));
      return static_cast<float>(d);
    };
    if (v.is_array()) {
      if (v.size() != 2) fail(field, "must be [low, high]");
      low = check(v[0]);
      high = check(v[1]);
      if (high < low) fail(field, "must not fall: low above high");
    } else if (v.is_number()) {
      // A single number fixes both ends: 40 reads as 40 to 40.
      low = high = check(v);
    } else {
      fail(field, "must be [low, high]");
    }
  }

  // Has no fallback, so the key is required; for an optional text such as "side" the caller tests
  // for the key first.
  std::string text(const json& j, const char* key, const std::string& where) const {
    const std::string field = where + "." + key;
    if (!j.contains(key)) fail(field, "is missing");
    if (!j[key].is_string()) fail(field, "must be a text");
    return j[key].get<std::string>();
  }

 private:
  // Shortens the six decimals of std::to_string for messages: 0.500000 becomes 0.5. For 100.000000
  // the zeros go only as far as the point, which is then removed too, leaving 100 and not 1.
  static std::string trim(float v) {
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  std::string name_;
};

ObstaclePattern patternFrom(const Reader& r, const std::string& s, const std::string& field) {
  if (s == "scatter") return ObstaclePattern::Scatter;
  if (s == "row") return ObstaclePattern::Row;
  if (s == "line") return ObstaclePattern::Line;
  if (s == "zigzag") return ObstaclePattern::Zigzag;
  if (s == "cluster") return ObstaclePattern::Cluster;
  r.fail(field, "must be one of scatter, row, line, zigzag, cluster (not \"" + s + "\")");
}

// ---- placement

// SplitMix64: small, fast and the same on every platform.
class LayoutRandom {
 public:
  // The seed alters only the low 32 bits of the state, so different seeds start from different
  // states and seed 0 does not start at zero.
  explicit LayoutRandom(std::uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}
  // Steps the state by a constant, then mixes a copy of it with shifts and multiplications. The
  // arithmetic relies on unsigned 64-bit wrap-around, so the types must stay unsigned.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // [0, 1)
  float value() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
  // Uses up one draw even when lo equals hi, while rangeInt returns lo without drawing. Making the
  // two alike would shift the later picks of a seed.
  float range(float lo, float hi) { return lo + (hi - lo) * value(); }
  // [lo, hi], both included
  int rangeInt(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }

 private:
  std::uint64_t state_;
};

// Half the across-road extent of a kind's footprint, and its radius on the ground.
float halfAcross(ObstacleKind k) { return ObstacleSpecOf(k).size.x * 0.5f; }
// Radius of the circle around the rectangular footprint, so it covers the obstacle whichever way
// it is turned: 3 by 4 metres gives 2.5.
float footRadius(ObstacleKind k) {
  const Vec3 s = ObstacleSpecOf(k).size;
  return 0.5f * std::sqrt(s.x * s.x + s.z * s.z);
}

// A midline measured from its start point; steps longer than kMaxStep are gaps, not road.
class RoadFrame {
 public:
  static constexpr float kMaxStep = 5;

  // Keeps a reference to the midline, not a copy, so the vector must outlive the frame and stay
  // unchanged.
  RoadFrame(const std::vector<Vec3>& midline, int startIndex) : points_(midline) {
    const int n = static_cast<int>(points_.size());
    // Brings an index outside the list back into it, negative ones too: with 10 points, -1 becomes
    // 9 and 12 becomes 2. An empty midline gets 0, which avoids a modulo by zero.
    start_ = n > 0 ? ((startIndex % n) + n) % n : 0;
    cumulative_.reserve(points_.size() + 1);
    float s = 0;
    for (int k = 0; k < n; ++k) {
      cumulative_.push_back(s);
      // For the last k the next point wraps to the start, so this also measures the step that
      // closes the loop. A gap adds nothing to s, so the points on its two sides share one
      // distance and the list still never falls, as the binary searches need.
      const float len = std::sqrt(SquareXZ(point(k), point(k + 1)));
      steps_.push_back(len);
      // A long jump is no road: the track of an open road returns to its start that way.
      if (len <= kMaxStep) s += len;
      else closed_ = false;
    }
    length_ = s;
  }
  float length() const { return length_; }
  // Length of the step from the k-th point after the start to the next one.
  float step(int k) const {
    // Wraps negative k as well, so step(-1) is the step leading back into the start point.
    const int n = count();
    return steps_[static_cast<std::size_t>(((k % n) + n) % n)];
  }
  int count() const { return static_cast<int>(points_.size()); }
  // The k-th point after the start (wrapping).
  const Vec3& point(int k) const {
    const int n = count();
    return points_[static_cast<std::size_t>((((start_ + k) % n) + n) % n)];
  }
  int index(int k) const {
    const int n = count();
    return (((start_ + k) % n) + n) % n;
  }
  // The step after the start whose point is nearest to `distance` metres along the road.
  int stepAt(float distance) const {
    // Finds the first point at or past the distance, then goes back one if the point before is
    // strictly nearer. With points at 0, 4 and 8, a distance of 5 gives step 1; 6 lies halfway and
    // gives step 2.
    auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), distance);
    int k = static_cast<int>(it - cumulative_.begin());
    // Past the last point the answer stays the last point, even on a closed road where the start
    // may be nearer.
    if (k >= count()) return count() - 1;
    if (k > 0 && distance - cumulative_[static_cast<std::size_t>(k - 1)] < cumulative_[static_cast<std::size_t>(k)] - distance) --k;
    return k;
  }
  // The midline point `distance` metres along the road, between its two nearest points.
  Vec3 pointAt(float distance) const {
    // Takes the last point not beyond the distance. Where two points share a distance because of a
    // gap this is the one after it, so the result is not interpolated across the gap.
    auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    const int k = std::max(0, static_cast<int>(it - cumulative_.begin()) - 1);
    const float s0 = cumulative_[static_cast<std::size_t>(k)];
    // The last point's stretch ends at the full length. On an open road that ends in a gap both
    // values are equal, t becomes 0 and the result is the last point itself.
    const float s1 = k + 1 < count() ? cumulative_[static_cast<std::size_t>(k + 1)] : length_;
    const float t = s1 > s0 ? std::clamp((distance - s0) / (s1 - s0), 0.0f, 1.0f) : 0.0f;
    return point(k) + (point(k + 1) - point(k)) * t;
  }
  // Unit road direction on the ground plane at step k (central difference over a few points).
  Vec3 direction(int k) const {
    // Up to two points either way, not across a gap (nor past an open road's ends).
    int a = k, b = k;
    // In mid-road this spans four steps, from k - 2 to k + 2. At the start of an open road a stays
    // at 0 and only b moves, which gives a one-sided difference.
    for (int i = 0; i < 2; ++i) {
      if ((closed_ || a > 0) && step(a - 1) <= kMaxStep) --a;
      if ((closed_ || b < count() - 1) && step(b) <= kMaxStep) ++b;
    }
    Vec3 d = point(b) - point(a);
    d.y = 0;
    const float len = d.length();
    // Points that coincide on the ground give no direction; +z stands in, so callers still get a
    // unit vector and no division by zero.
    return len > 1e-5f ? d * (1.0f / len) : Vec3{0, 0, 1};
  }

 private:
  // Leaves height out, so road distances are measured on the ground plane and a slope adds no
  // length.
  static float SquareXZ(const Vec3& a, const Vec3& b) { return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z); }
  const std::vector<Vec3>& points_;
  int start_ = 0;
  std::vector<float> cumulative_;
  std::vector<float> steps_;
  float length_ = 0;
  bool closed_ = true;
};

// An obstacle in road coordinates, before it is placed in the world. Positive lateral is to the
// right of the road direction, and both values refer to the obstacle's centre.
struct Spot {
  float distance;  // along the road
  float lateral;
  ObstacleKind kind;
};

// Needs a non-empty kinds list, which the parser enforces. Repeating a kind raises its odds: cone,
// cone, crate draws a cone two times in three.
ObstacleKind drawKind(const ObstacleGroup& g, LayoutRandom& rnd) {
  return g.kinds[static_cast<std::size_t>(rnd.rangeInt(0, static_cast<int>(g.kinds.size()) - 1))];
}

// The widest free stretch across the band [-half, half] left by `spots` and `extra`.
float widestOpening(const std::vector<Spot>& spots, std::size_t first, const Spot& extra, float half) {
  std::vector<std::pair<float, float>> blocked;
  // Distance along the road is ignored: obstacles from `first` on count as if they stood side by
  // side, which can only understate the real opening.
  for (std::size_t i = first; i < spots.size(); ++i)
    blocked.push_back({spots[i].lateral - halfAcross(spots[i].kind), spots[i].lateral + halfAcross(spots[i].kind)});
  blocked.push_back({extra.lateral - halfAcross(extra.kind), extra.lateral + halfAcross(extra.kind)});
  // Sorted by left edge, one sweep is enough, with reach as the right-most edge so far, so
  // overlaps merge. With half = 4 and blocks -1..1 and 2..3 the openings are 3, 1 and 1, and the
  // result is 3.
  std::sort(blocked.begin(), blocked.end());
  float widest = 0, reach = -half;
  for (const auto& [lo, hi] : blocked) {
    widest = std::max(widest, lo - reach);
    reach = std::max(reach, hi);
  }
  return std::max(widest, half - reach);
}

// The obstacles of one group at `s`, inside the band |lateral| + half width <= half.
void groupSpots(const ObstacleGroup& g, float s, float half, LayoutRandom& rnd, std::vector<Spot>& out) {
  // Count and kinds are drawn before the pattern looks at the room it has, so what does not fit is
  // dropped, not replaced by something smaller.
  const int n = rnd.rangeInt(g.countMin, g.countMax);
  std::vector<ObstacleKind> kinds;
  for (int i = 0; i < n; ++i) kinds.push_back(drawKind(g, rnd));
  // Gives the largest centre offset that keeps the whole obstacle inside the band, or nothing if
  // it is wider than the band.
  auto lateralFor = [&](ObstacleKind k) {
    const float h = half - halfAcross(k);
    return h < 0 ? std::nullopt : std::optional<float>(h);
  };
  switch (g.pattern) {
    case ObstaclePattern::Row: {
      float pitch = 0;
      // The widest obstacle sets one pitch for the whole row, with at least 0.4 m between
      // neighbours.
      for (ObstacleKind k : kinds) pitch = std::max(pitch, 2 * halfAcross(k) + 0.4f);
      // Obstacles are dropped until the row and its gap fit. With half = 4, gap = 3 and a pitch of
      // 1.4 there are 5 m of room: four need 5.6, so three remain, taking 4.2. A gap as wide as
      // the band leaves no row.
      int m = n;
      while (m > 0 && m * pitch > 2 * half - g.gap) --m;
      if (m == 0) return;
      const float total = m * pitch;
      const float slack = 2 * half - g.gap - total;
      // The row slides in from its edge by at most the slack, 0.8 m in that example, so the gap
      // stays open on the far side.
      const float shift = rnd.range(0, slack);
      const bool fromLeft = rnd.value() < 0.5f;
      for (int i = 0; i < m; ++i) {
        const float fromEdge = shift + pitch * (static_cast<float>(i) + 0.5f);
        out.push_back({s, fromLeft ? -half + fromEdge : half - fromEdge, kinds[static_cast<std::size_t>(i)]});
      }
      return;
    }
    case ObstaclePattern::Line: {
      float widest = 0;
      // All obstacles share one lateral position, so the widest limits it; if that one does not
      // fit the band, the whole group is left out.
      for (ObstacleKind k : kinds) widest = std::max(widest, halfAcross(k));
      if (half - widest < 0) return;
      const float lateral = rnd.range(-(half - widest), half - widest);
      for (int i = 0; i < n; ++i) out.push_back({s + g.pitch * static_cast<float>(i), lateral, kinds[static_cast<std::size_t>(i)]});
      return;
    }
    case ObstaclePattern::Zigzag: {
      const float sign = rnd.value() < 0.5f ? -1.0f : 1.0f;
      for (int i = 0; i < n; ++i) {
        auto h = lateralFor(kinds[static_cast<std::size_t>(i)]);
        // A kind too wide for the band is skipped, but the others keep their side and distance,
        // since both come from i.
        if (!h) continue;
        // Stays at least 35% of the way out to the limit, so the sides remain distinct: a limit of
        // 3 m gives 1.05 to 3 m.
        const float lateral = (i % 2 == 0 ? sign : -sign) * rnd.range(0.35f * *h, *h);
        out.push_back({s + g.pitch * static_cast<float>(i), lateral, kinds[static_cast<std::size_t>(i)]});
      }
      return;
    }
    case ObstaclePattern::Scatter:
    case ObstaclePattern::Cluster: {
      const bool cluster = g.pattern == ObstaclePattern::Cluster;
      const float centre = cluster ? rnd.range(-half * 0.6f, half * 0.6f) : 0.0f;
      // Marks where this group begins in `out`, so that earlier spots do not take part in its
      // checks.
      const std::size_t first = out.size();
      for (ObstacleKind k : kinds) {
        auto h = lateralFor(k);
        if (!h) continue;
        // After twelve failed tries the obstacle is given up, so a group can end up smaller than
        // its drawn count and a crowded band cannot loop forever.
        for (int attempt = 0; attempt < 12; ++attempt) {
          Spot spot{s, 0, k};
          if (cluster) {
            // Spreads forward from s only, over the cluster's full diameter, so a heap does not
            // reach back towards the group before it.
            spot.distance = s + rnd.range(0, 2 * g.radius);
            spot.lateral = std::clamp(centre + rnd.range(-g.radius, g.radius), -*h, *h);
          } else {
            spot.distance = s + rnd.range(0, 2.0f);
            spot.lateral = rnd.range(-*h, *h);
          }
          // Heaps and scatters never close the road: a car-wide way through stays open.
          bool clear = widestOpening(out, first, spot, half) >= g.gap;
          for (std::size_t j = first; j < out.size() && clear; ++j) {
            const float dl = out[j].lateral - spot.lateral, ds = out[j].distance - spot.distance;
            // Compares the footprint circles by squared distance: radii 0.5 and 0.6 need 1.1 m
            // between centres, so offsets of 0.8 and 0.8 pass with 1.28 against 1.21.
            const float need = footRadius(out[j].kind) + footRadius(k);
            clear = dl * dl + ds * ds >= need * need;
          }
          if (clear) {
            out.push_back(spot);
            break;
          }
        }
      }
      return;
    }
  }
}

// Weighted draw by walking the list: with weights 1 and 3, a pick of 2.5 passes the first group,
// leaves 1.5 and lands in the second. The final return catches a pick that rounding carries past
// the end. The list must not be empty.
const ObstacleGroup& drawGroup(const std::vector<ObstacleGroup>& groups, LayoutRandom& rnd) {
  float total = 0;
  for (const auto& g : groups) total += g.weight;
  float pick = rnd.range(0, total);
  for (const auto& g : groups) {
    if (pick < g.weight) return g;
    pick -= g.weight;
  }
  return groups.back();
}

void buildDecorations(platform::Engine& engine, platform::Transform* parent, const LevelLayout& layout,
                      const RoadFrame& road, float roadWidth) {
  if (layout.decorations.empty() || road.count() < 5) return;
  // Batched per stretch of road, so that distant stretches can be culled.
  constexpr float kChunk = 300;
  // The extra entry takes the last, shorter stretch: 750 m of road gives three, and s stays below
  // the length, so the index stays in range.
  std::vector<MeshData> chunks(static_cast<std::size_t>(road.length() / kChunk) + 1);
  for (const LevelDecoration& d : layout.decorations) {
    // Starts half a spacing in, so on a closed road the items do not pile up where the end meets
    // the start.
    for (float s = d.spacing * 0.5f; s < road.length(); s += d.spacing) {
      const int k = road.stepAt(s);
      const Vec3 forward = road.direction(k);
      // With forward along +z this gives +x. Forward is flat and of unit length, so right is too,
      // and `out` is in true metres from the midline.
      const Vec3 right = Vec3::cross(Vec3::up(), forward);
      const float out = roadWidth * 0.5f + d.offset;
      MeshData& mesh = chunks[static_cast<std::size_t>(s / kChunk)];
      // The two tests exclude only the opposite side, so Both passes each of them and adds a
      // decoration left and right.
      if (d.side != RoadSide::Left) AddDecoration(mesh, d.kind, road.point(k) + right * out, forward);
      if (d.side != RoadSide::Right) AddDecoration(mesh, d.kind, road.point(k) - right * out, forward);
    }
  }
  auto material = platform::Material::create(Color::white());
  for (MeshData& mesh : chunks) {
    if (mesh.vertices.empty()) continue;
    SceneObject* o = engine.createObject("Decorations", parent);
    o->addComponent<platform::MeshRenderer>(std::make_shared<const MeshData>(std::move(mesh)), material);
  }
}

}  // namespace

// Keys left out keep the defaults of LevelLayout, apart from "spacing" and "groups", which must be
// present. The first problem found throws, so a layout that is returned has passed every check
// here.
LevelLayout parseLevelLayout(const json& j, const std::string& name) {
  const Reader r(name);
  // Must come before onlyKeys, which reads it.key(), and only an object's iterator has keys.
  if (!j.is_object()) throw Failure("Level layout {0} must be a JSON object", name);
  r.onlyKeys(j, "", {"offsetSeed", "width", "clearStart", "clearEnd", "length", "spacing", "maxObstacles", "groups",
                     "decorations"});
  LevelLayout out;
  out.offsetSeed = r.integer(j, "offsetSeed", 0, "", -1000000, 1000000);
  out.width = r.number(j, "width", out.width, "", 0.5f, 100);
  out.clearStart = r.number(j, "clearStart", out.clearStart, "", kMinClearStart, 100000);
  out.clearEnd = r.number(j, "clearEnd", out.clearEnd, "", 0, 100000);
  out.length = r.number(j, "length", out.length, "", 10, 100000);
  if (!j.contains("spacing")) r.fail("spacing", "is missing");
  r.range(j, "spacing", out.spacingMin, out.spacingMax, "", 5, 10000, false);
  out.maxObstacles = r.integer(j, "maxObstacles", out.maxObstacles, "", 0, 200);

  if (!j.contains("groups")) r.fail("groups", "is missing");
  if (!j["groups"].is_array()) r.fail("groups", "must be an array");
  for (std::size_t i = 0; i < j["groups"].size(); ++i) {
    const json& g = j["groups"][i];
    const std::string where = "groups[" + std::to_string(i) + "]";
    if (!g.is_object()) r.fail(where, "must be an object");
    r.onlyKeys(g, where, {"pattern", "kinds", "count", "weight", "pitch", "radius", "gap"});
    ObstacleGroup group;
    group.pattern = patternFrom(r, r.text(g, "pattern", where), where + ".pattern");
    if (!g.contains("kinds")) r.fail(where + ".kinds", "is missing");
    const json& kinds = g["kinds"];
    if (!kinds.is_array() || kinds.empty()) r.fail(where + ".kinds", "must be a non-empty array");
    for (const json& k : kinds) {
      auto kind = k.is_string() ? ObstacleKindFromName(k.get<std::string>()) : std::nullopt;
      if (!kind) r.fail(where + ".kinds", "must hold cone, barrier, crate or barrel (not " + roadvex::platform::describeJson(k) + ")");
      group.kinds.push_back(*kind);
    }
    float lo = 1, hi = 1;
    r.range(g, "count", lo, hi, where, 1, 12, true);
    // Whole numbers from 1 to 12 are exact in a float, so these casts lose nothing.
    group.countMin = static_cast<int>(lo);
    group.countMax = static_cast<int>(hi);
    group.weight = r.number(g, "weight", group.weight, where, 0.001f, 1000);
    group.pitch = r.number(g, "pitch", group.pitch, where, 1, 50);
    group.radius = r.number(g, "radius", group.radius, where, 0.5f, 10);
    // Row, Scatter and Cluster leave this much of the band open; Line and Zigzag do not read it.
    // In the same way pitch serves only Line and Zigzag, and radius only Cluster.
    group.gap = r.number(g, "gap", group.gap, where, 2.5f, 50);
    out.groups.push_back(std::move(group));
  }
  // A layout may have no groups if it also allows no obstacles, for a level with decorations
  // alone.
  if (out.groups.empty() && out.maxObstacles > 0) r.fail("groups", "must not be empty while maxObstacles is above 0");

  if (j.contains("decorations")) {
    const json& list = j["decorations"];
    if (!list.is_array()) r.fail("decorations", "must be an array");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& d = list[i];
      const std::string where = "decorations[" + std::to_string(i) + "]";
      if (!d.is_object()) r.fail(where, "must be an object");
      r.onlyKeys(d, where, {"kind", "spacing", "side", "offset"});
      LevelDecoration deco;
      const std::string kind = r.text(d, "kind", where);
      auto k = DecorationKindFromName(kind);
      if (!k) r.fail(where + ".kind", "must be one of flag, tyres, sign, lamp (not \"" + kind + "\")");
      deco.kind = *k;
      deco.spacing = r.number(d, "spacing", deco.spacing, where, 5, 10000);
      if (d.contains("side")) {
        const std::string side = r.text(d, "side", where);
        if (side == "left") deco.side = RoadSide::Left;
        else if (side == "right") deco.side = RoadSide::Right;
        else if (side == "both") deco.side = RoadSide::Both;
        else r.fail(where + ".side", "must be left, right or both (not \"" + side + "\")");
      }
      deco.offset = r.number(d, "offset", deco.offset, where, 0, 50);
      out.decorations.push_back(deco);
    }
  }
  return out;
}

LevelLayout loadLevelLayout(const std::string& name) {
  const std::string path = "LevelLayouts/" + name;
  auto j = platform::Resources::loadJson(path);
  if (!j) throw Failure("Level layout asset {0} is missing", path);
  return parseLevelLayout(*j, name);
}

// Added as unsigned, so a negative offset wraps in a defined way. Only the sum counts: offset 10
// at level 3 and offset 11 at level 2 share seed 13.
std::uint32_t levelLayoutSeed(const LevelLayout& layout, std::int32_t levelNumber) {
  return static_cast<std::uint32_t>(layout.offsetSeed) + static_cast<std::uint32_t>(levelNumber);
}

// Works in three passes: it lays groups along the free stretch, thins them to the cap, then turns
// road coordinates into world positions. Too short a midline, no groups or a cap of zero gives an
// empty list.
std::vector<PlacedObstacle> placeObstacles(const LevelLayout& layout, const std::vector<Vec3>& midline, int startIndex,
                                           float roadWidth, std::uint32_t seed) {
  std::vector<PlacedObstacle> out;
  if (midline.size() < 5 || layout.groups.empty() || layout.maxObstacles <= 0) return out;
  const RoadFrame road(midline, startIndex);
  // The stretch ends at whichever comes first. On a 1000 m road with clearStart 60, clearEnd 50
  // and length 800, that is 860 and not 950.
  const float first = layout.clearStart, last = std::min(road.length() - layout.clearEnd, first + layout.length);
  // The band obstacles use, a little inside both the layout's width and the road's edges.
  const float half = std::min(layout.width, roadWidth) * 0.5f - 0.3f;
  if (last <= first || half <= 0) return out;

  LayoutRandom rnd(seed);
  std::vector<std::vector<Spot>> groups;
  std::size_t total = 0;
  float s = first + rnd.range(0, layout.spacingMin * 0.5f);
  while (s < last) {
    std::vector<Spot> group;
    groupSpots(drawGroup(layout.groups, rnd), s, half, rnd, group);
    // Groups that run along the road stop where the free stretch begins.
    std::erase_if(group, [&](const Spot& p) { return p.distance < first || p.distance >= last; });
    // The next group starts past the end of this one.
    float end = s;
    for (const Spot& p : group) end = std::max(end, p.distance + footRadius(p.kind));
    // The drawn spacing counts from this group's start, but a long group pushes the next one on:
    // from 100 a draw of 20 gives 120, while a line ending at 130.5 makes it 133.5. As end is at
    // least s, each pass advances 3 m or more, even for an empty group, so the loop ends.
    s = std::max(s + rnd.range(layout.spacingMin, layout.spacingMax), end + 3.0f);
    total += group.size();
    groups.push_back(std::move(group));
  }
  // Over the cap, whole groups are dropped evenly along the road, so the obstacles still cover it.
  const auto cap = static_cast<std::size_t>(layout.maxObstacles);
  std::vector<Spot> spots;
  const double keep = total > cap ? static_cast<double>(cap) / static_cast<double>(total) : 1.0;
  // Running total of obstacles the thinned layout should hold so far, compared below with those
  // already taken.
  double owed = 0;
  for (const auto& group : groups) {
    // A group goes in once at least half of it is owed (so the first group of a thinned layout stays).
    const double size = static_cast<double>(group.size());
    owed += keep * size;
    // With 20 obstacles in pairs and a cap of 10, each pair adds 1 to owed: the first goes in, the
    // second waits, the third goes in. These are exact ties, which the 1e-9 protects from
    // rounding. The second test keeps the cap strict, as a group goes in whole or not at all.
    if (owed + 0.5 * size + 1e-9 < static_cast<double>(spots.size()) + size || spots.size() + group.size() > cap) continue;
    spots.insert(spots.end(), group.begin(), group.end());
  }

  for (const Spot& spot : spots) {
    const int k = road.stepAt(spot.distance);
    const Vec3 forward = road.direction(k);
    const Vec3 right = Vec3::cross(Vec3::up(), forward);
    // The position is interpolated along the road, while heading and index come from the nearest
    // midline point.
    out.push_back({spot.kind, road.index(k), spot.distance, spot.lateral, road.pointAt(spot.distance) + right * spot.lateral,
                   Quat::lookRotation(forward)});
  }
  return out;
}

SceneObject* buildLevelLayout(platform::Engine& engine, platform::Transform* parent, const std::string& name,
                              const LevelLayout& layout, std::int32_t levelNumber) {
  using Kelvaro::Roadvex::LevelScript;
  using Kelvaro::Roadvex::VialithController;
  SceneObject* root = engine.createObject(name, parent);
  auto* script = root->addComponent<LevelScript>();
  script->offsetSeed = layout.offsetSeed;
  script->width = layout.width;

  VialithController* controller = engine.findComponent<VialithController>();
  // Without a track the root is still returned, carrying only the script's values, so the caller
  // gets an object either way.
  if (!controller || !controller->currentTrackInfo || controller->currentTrackInfo->midline.empty()) return root;
  const Kelvaro::Roadvex::TrackInfo& track = *controller->currentTrackInfo;
  const Kelvaro::Roadvex::Vialith* road = controller->vialith();
  const float roadWidth = road ? road->m_width : VialithController::roadWidth;

  for (const PlacedObstacle& p :
       placeObstacles(layout, track.midline, track.startingLineIndex, roadWidth, levelLayoutSeed(layout, levelNumber)))
    CreateObstacle(engine, &root->transform(), p.kind, p.position, p.rotation);
  // Uses the same midline, start index and width as the obstacles, so the two line up. The
  // temporary frame lives until the call returns.
  buildDecorations(engine, &root->transform(), layout, RoadFrame(track.midline, track.startingLineIndex), roadWidth);
  return root;
}

void registerLevelLayouts() {
  for (int n = 1; n <= kLevelLayoutCount; ++n) {
    const std::string name = "Level" + std::to_string(n);
    // The name is captured by value because the function runs after the loop has ended. The JSON
    // and the player's level are read at that point, so a missing or faulty layout throws when the
    // level is created, not at registration, and the obstacles follow the level the player has
    // then.
    platform::Resources::registerTemplate("PrefabLevels/" + name, [name](platform::Engine& engine, platform::Transform* parent) {
      return buildLevelLayout(engine, parent, name, loadLevelLayout(name), Kelvaro::Roadvex::ZelPlayerData::level());
    });
  }
}

}  // namespace roadvex::app
