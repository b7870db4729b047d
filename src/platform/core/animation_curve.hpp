#pragma once
// An editable keyed curve: keys with time, value and in/out tangents, evaluated piecewise as cubic
// Hermite segments. Outside the keys the curve holds (clamp), repeats (loop) or mirrors (ping-pong).
// Used for smooth interpolation through sampled points and by the animation utilities.
#include <vector>

namespace roadvex::platform {

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key
  float outTangent = 0.0f;  // slope leaving the key
  constexpr CurveKey() = default;
  constexpr CurveKey(float t, float v, float in = 0.0f, float out = 0.0f)
      : time(t), value(v), inTangent(in), outTangent(out) {}
  constexpr bool operator==(const CurveKey&) const = default;
};

enum class CurveWrap { Clamp, Loop, PingPong };

class KeyedCurve {
 public:
  KeyedCurve() = default;
  explicit KeyedCurve(std::vector<CurveKey> keys);

  // A curve from (0, from) to (duration, to) with flat ends and an S-shaped middle.
  static KeyedCurve easeInOut(float duration, float from, float to);
  // A straight line from (t0, v0) to (t1, v1).
  static KeyedCurve linear(float t0, float v0, float t1, float v1);

  // Inserts a key (zero tangents) in time order; returns its index, or -1 when a key already sits at
  // that time.
  int addKey(float time, float value);
  int addKey(const CurveKey& key);
  // Replaces key `index` and keeps the keys ordered; returns its new index (-1 if out of range or the
  // time is taken by another key).
  int moveKey(int index, const CurveKey& key);
  void removeKey(int index);
  void clear() { keys_.clear(); }

  const std::vector<CurveKey>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  const CurveKey& key(int index) const { return keys_.at(static_cast<std::size_t>(index)); }

  // Sets both tangents of key `index` from the slopes to its neighbours. weight 0 averages the two
  // slopes; -1 takes the incoming slope, +1 the outgoing one. An end key takes its only slope.
  void smoothTangents(int index, float weight);
  void smoothAllTangents(float weight);

  CurveWrap preWrap = CurveWrap::Clamp;
  CurveWrap postWrap = CurveWrap::Clamp;

  // Value at `time`; 0 for a curve without keys.
  float evaluate(float time) const;

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace roadvex::platform
