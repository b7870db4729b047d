#include "track/track_info.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "track/vialith_controller.hpp"

namespace Kelvaro::Roadvex {

Vec3 Unit3(const Vec3& v) {
  const float l = v.length();
  return l > 0.00001f ? v / l : Vec3{};
}

TrackInfo::TrackInfo(const std::vector<Vec3>& roadMidline) {
  const auto c = static_cast<std::int32_t>(roadMidline.size());
  trackLength_ = std::abs(c);
  if (c > 0) {
    midline.reserve(static_cast<std::size_t>(c) + 1);
    for (std::int32_t i = -startingLineIndex; i <= c; ++i)
      midline.push_back(roadMidline[static_cast<std::size_t>((i + c) % c)]);
  }
  finishLineIndex = trackLength_ + startingLineIndex;
  CheckMidline(midline);
}

void TrackInfo::CheckMidline(std::vector<Vec3>& aRoad) {
  if (aRoad.size() < 3) return;
  Vec3 prev = aRoad[0];
  Vec3 dir = Unit3(aRoad[1] - aRoad[0]);
  bool removing = false;
  Vec3 anchor{};
  // Points that stay are moved down to `kept` as the walk goes: removing them one by one took time
  // growing with the square of the length (an hour for a long road that turns back early).
  std::size_t kept = 2;
  for (std::size_t i = 2; i < aRoad.size(); ++i) {
    const Vec3 q = aRoad[i];
    const Vec3 delta = q - prev;
    Vec3 step = Unit3(delta);
    // A repeated point carries no direction: drop it and carry on as if it were not there.
    // (Taking it for a sharp turn would also drop every point after it.)
    if (step == Vec3{}) continue;
    const float dot = dir.x * step.x + dir.z * step.z;
    bool goes = false;
    if (removing) {
      goes = true;
      prev = anchor;
    } else if (dot < 0.3f && Vec3::distance(q, anchor) > 2.0f) {
      goes = true;
    }
    if (goes) {
      removing = !(dot > 0.7f && Vec3::distance(q, prev) < 2.0f);
      anchor = prev;
    } else {
      aRoad[kept++] = q;
    }
    prev = q;
    dir = {step.x, 0.0f, step.z};
  }
  aRoad.resize(kept);
}

namespace {
// Squared ground distances of four consecutive points to `pos`, computed as SquareDistanceXZ does.
#if defined(__SSE2__)
static_assert(sizeof(Vec3) == 3 * sizeof(float));
inline __m128 SquareDistancesXZ(const Vec3* p, __m128 px, __m128 pz) {
  const float* f = &p->x;
  const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);  // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
  const __m128 xs = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
  const __m128 zs = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)), c, _MM_SHUFFLE(3, 0, 2, 0));
  const __m128 dx = _mm_sub_ps(xs, px), dz = _mm_sub_ps(zs, pz);
  return _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
}
#endif

// One run of the off-road scan: lowers `best` to each nearer point in turn (`at` its offset) and
// stops at the first such point inside the road (true). Eight points at a time are first compared
// with `best` as it stands: `best` only falls, so eight points none of which is below it hold nothing
// that the point-by-point walk would take.
bool ScanRun(const Vec3* run, std::int64_t length, const Vec3& pos, float threshold, float& best, std::int64_t& at) {
  auto take = [&](float d, std::int64_t i) {
    if (!(d < best)) return false;
    best = d;
    at = i;
    return best < threshold;
  };
  std::int64_t i = 0;
#if defined(__SSE2__)
  const __m128 px = _mm_set1_ps(pos.x), pz = _mm_set1_ps(pos.z);
  __m128 bestv = _mm_set1_ps(best);
  for (; i + 8 <= length; i += 8) {
    const __m128 d0 = SquareDistancesXZ(run + i, px, pz), d1 = SquareDistancesXZ(run + i + 4, px, pz);
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(d0, bestv), _mm_cmplt_ps(d1, bestv))) == 0) continue;
    alignas(16) float ds[8];
    _mm_store_ps(ds, d0);
    _mm_store_ps(ds + 4, d1);
    for (std::int64_t j = 0; j < 8; ++j)
      if (take(ds[j], i + j)) return true;
    bestv = _mm_set1_ps(best);
  }
#endif
  for (; i < length; ++i)
    if (take(SquareDistanceXZ(run[i], pos), i)) return true;
  return false;
}
}  // namespace

const Vec3& TrackInfo::WrappedPoint(std::int64_t i) const {
  const auto n = static_cast<std::int64_t>(midline.size());
  if (i < 0 || n == 0) throw std::out_of_range("midline index " + std::to_string(i) + " is out of range");
  return midline[static_cast<std::size_t>(i < n ? i : i % n)];
}

bool TrackInfo::FindIndexOnRoad(std::int32_t& index, const Vec3& pos, std::int32_t maxSearch) const {
  const auto n = static_cast<std::int32_t>(midline.size());
  const float width = VialithController::roadWidth;
  const float threshold = width * width + 100.0f;
  const std::int32_t limit = std::min(n, maxSearch);
  const float d0 = SquareDistanceXZ(Point(index), pos);
  if (d0 < threshold) {
    float current = d0;
    for (std::int32_t k = 0; k < limit; ++k) {
      const float next = SquareDistanceXZ(Point(static_cast<std::int64_t>(index) + 1), pos);
      if (!(next < current)) break;
      ++index;
      current = next;
    }
  } else {
    index -= 10;
    if (index <= 4) index += n;
    float best = SquareDistanceXZ(Point(index), pos);
    const std::int32_t scanLimit = maxSearch < 0 ? n : limit;
    const std::int64_t from = static_cast<std::int64_t>(index) - 5, end = from + scanLimit + 5;
    // Point(k) over runs of the midline that do not wrap, read straight from the array.
    for (std::int64_t k = from; k < end;) {
      const Vec3* run = &Point(k);
      const std::int64_t length = std::min<std::int64_t>(end - k, static_cast<std::int64_t>(midline.data() + midline.size() - run));
      std::int64_t at = -1;
      const bool stopped = ScanRun(run, length, pos, threshold, best, at);
      if (at >= 0) index = static_cast<std::int32_t>(k + at);
      if (stopped) break;
      k += length;
    }
  }
  const float d = SquareDistanceXZ(Point(index), pos);
  const bool onRoad = d < threshold;
  if (onRoad) index %= n;
  return onRoad;
}

Vec3 TrackInfo::GetMidlinePoint(std::int32_t index, float ahead) const {
  return Point(static_cast<std::int64_t>(index) + static_cast<std::int64_t>(ahead));
}

std::int32_t TrackInfo::GetRecycledIndex(std::int32_t index, std::int32_t addition) const {
  const auto n = static_cast<std::int64_t>(midline.size());
  if (n == 0) throw std::out_of_range("midline is empty");
  return static_cast<std::int32_t>((static_cast<std::int64_t>(index) + addition) % n);
}

Vec3 TrackInfo::GetRoadForward(std::int32_t index, const Vec3& /*pos*/, float checkAheadInMeters) const {
  const auto a = static_cast<std::int64_t>(checkAheadInMeters);
  const std::int64_t i = static_cast<std::int64_t>(index) + a;
  return Unit3(Point(i) - Point(i - 1)) * 0.5f;
}

bool TrackInfo::IsStraightForNitro(const Vec3& carForward, std::int32_t index) const {
  if (index >= finishLineIndex - 200) return true;
  auto lift = [](Vec3 p) {
    p.y = std::max(1.5f * p.y, 0.0f);
    return p;
  };
  const Vec3 forward{carForward.x, std::max(carForward.y, 0.0f), carForward.z};
  const Vec3 p0 = lift(Point(index));
  const auto at = [&](std::int32_t offset) {
    return lift(midline.at(static_cast<std::size_t>(static_cast<std::int64_t>(index) + offset)));
  };
  const Vec3 p50 = at(50), p100 = at(100), p150 = at(150);
  const Vec3 d1 = Unit3(p50 - p0);
  if (Vec3::dot(forward, d1) < 0.96f) return false;
  const Vec3 d2 = Unit3(p100 - p50);
  if (Vec3::dot(d1, d2) < 0.92f) return false;
  const Vec3 d3 = Unit3(p150 - p100);
  return Vec3::dot(d2, d3) >= 0.92f;
}

Vec3 TrackInfo::GetRoadDirection(std::int32_t index) const {
  return Unit3(Point(static_cast<std::int64_t>(index) + 6) - Point(index));
}

float TrackInfo::LateralOffset(std::int32_t index, const Vec3& pos) const {
  Vec3 forward = GetRoadDirection(index);
  forward.y = 0.0f;
  const Vec3 right = Unit3(Vec3::cross(Vec3::up(), forward));
  const Vec3 d = pos - Point(index);
  return d.x * right.x + d.z * right.z;
}

Vec3 TrackInfo::GetRoadPosition(std::int32_t index) const {
  const auto n = static_cast<std::int64_t>(midline.size());
  std::int64_t i = index;
  if (n > 0)
    while (i < 0) i += n;
  return Point(i);
}

Vec3 TrackInfo::FindNearGoalPos(std::int32_t dist, std::int32_t& index) const {
  index = finishLineIndex - dist;
  if (index < 0) throw std::out_of_range("midline index " + std::to_string(index) + " is out of range");
  return midline.at(static_cast<std::size_t>(index));
}

Vec3 TrackInfo::GetStartingLinePos() const { return midline.at(static_cast<std::size_t>(startingLineIndex)); }

Vec3 TrackInfo::GetFinishLinePos() const { return midline.at(static_cast<std::size_t>(finishLineIndex)); }

}  // namespace Kelvaro::Roadvex
