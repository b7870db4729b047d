/*
 * Holds keys sorted by time with no two at the same time, and evaluates between neighbours with
 * cubic Hermite blending. Insertion goes through addKey, which keeps that order; evaluate relies
 * on it for its binary search and for a segment length that is never zero.
 */
#include "platform/core/animation_curve.hpp"

#include <algorithm>
#include <cmath>

namespace roadvex::platform {

KeyedCurve::KeyedCurve(std::vector<CurveKey> keys) {
  for (auto& k : keys) addKey(k);
}

KeyedCurve KeyedCurve::easeInOut(float duration, float from, float to) {
  // Zero tangents give the flat ends. With a duration of 0 the second key is rejected as a
  // duplicate, leaving the constant `from`.
  return KeyedCurve({CurveKey{0.0f, from}, CurveKey{duration, to}});
}

KeyedCurve KeyedCurve::linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return KeyedCurve({CurveKey{t0, v0, slope, slope}, CurveKey{t1, v1, slope, slope}});
}

int KeyedCurve::addKey(float time, float value) { return addKey(CurveKey{time, value}); }

int KeyedCurve::addKey(const CurveKey& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const CurveKey& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) return -1;
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

int KeyedCurve::moveKey(int index, const CurveKey& key) {
  if (index < 0 || index >= length()) return -1;
  // The clash is looked for before the erase, so a refused move leaves the curve unchanged and the
  // addKey below finds the time free.
  for (int i = 0; i < length(); ++i)
    if (i != index && keys_[static_cast<std::size_t>(i)].time == key.time) return -1;
  keys_.erase(keys_.begin() + index);
  return addKey(key);
}

void KeyedCurve::removeKey(int index) {
  if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

void KeyedCurve::smoothTangents(int index, float weight) {
  if (index < 0 || index >= length()) return;
  auto i = static_cast<std::size_t>(index);
  auto slope = [&](std::size_t a, std::size_t b) {
    float dt = keys_[b].time - keys_[a].time;
    return dt != 0.0f ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
  };
  float tangent = 0.0f;
  bool hasPrev = i > 0, hasNext = i + 1 < keys_.size();
  if (hasPrev && hasNext) {
    float w = std::clamp(weight, -1.0f, 1.0f);
    // With slopes 1 and 3, weight 0 gives 2 and weight 0.5 gives 0.25 + 2.25 = 2.5.
    tangent = slope(i - 1, i) * (1.0f - w) * 0.5f + slope(i, i + 1) * (1.0f + w) * 0.5f;
  } else if (hasPrev) {
    tangent = slope(i - 1, i);
  } else if (hasNext) {
    tangent = slope(i, i + 1);
  }
  keys_[i].inTangent = keys_[i].outTangent = tangent;
}

void KeyedCurve::smoothAllTangents(float weight) {
  for (int i = 0; i < length(); ++i) smoothTangents(i, weight);
}

namespace {
float wrapTime(float t, float start, float end, CurveWrap mode) {
  float span = end - start;
  if (mode == CurveWrap::Clamp || span <= 0.0f) return std::clamp(t, start, end);
  float u = (t - start) / span;
  if (mode == CurveWrap::Loop) return start + (u - std::floor(u)) * span;
  float m = u - 2.0f * std::floor(u * 0.5f);  // [0, 2)
  return start + (m <= 1.0f ? m : 2.0f - m) * span;
}
}  // namespace

float KeyedCurve::evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1) return keys_.front().value;
  float start = keys_.front().time, end = keys_.back().time;
  if (time < start) time = wrapTime(time, start, end, preWrap);
  else if (time > end) time = wrapTime(time, start, end, postWrap);
  // Finds the first key strictly after the time, so a time exactly on a key starts the segment
  // leaving it, and the last key's time returns its value directly.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const CurveKey& k) { return t < k.time; });
  if (it == keys_.begin()) return keys_.front().value;
  if (it == keys_.end()) return keys_.back().value;
  const CurveKey& a = *(it - 1);
  const CurveKey& b = *it;
  float dt = b.time - a.time;
  float s = (time - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Tangents are slopes per unit of time, so dt scales them to the segment's 0..1 range.
  // easeInOut(2, 0, 10) at 0.5 has s = 0.25 and h01 = 0.15625, giving 1.5625.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace roadvex::platform
