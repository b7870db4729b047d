#include "game/zel_random.hpp"

#include <cmath>

namespace Kelvaro::Roadvex {

void ZelRandom::SetSeed(std::int32_t newSeed) { seed = newSeed == 0 ? 1 : newSeed; }

std::int32_t ZelRandom::GetSeed() { return seed; }

std::int32_t ZelRandom::Generate() {
  std::int64_t next = static_cast<std::int64_t>(seed) * kMultiplier % kModulus;
  if (next < 0) next += kModulus;  // a negative seed still yields values in [0, modulus)
  seed = static_cast<std::int32_t>(next);
  return seed;
}

float ZelRandom::Value() {
  // The float nearest to g / 2^31 can round up to 1 for the largest g; keep the result below 1 so
  // that integer ranges never reach their excluded end.
  constexpr float kBelowOne = 0.99999994f;
  const float v = static_cast<float>(static_cast<double>(Generate()) / 2147483648.0);
  return v < kBelowOne ? v : kBelowOne;
}

std::int32_t ZelRandom::Range(std::int32_t min, std::int32_t max, bool include) {
  // Single-precision product like every other value of the game; the float product can round up
  // to the span itself for large spans, so the result is kept inside the range.
  const std::int64_t span = static_cast<std::int64_t>(max) - min + (include ? 1 : 0);
  std::int64_t offset = static_cast<std::int64_t>(std::floor(Value() * static_cast<float>(span)));
  if (span > 0 && offset >= span) offset = span - 1;
  return static_cast<std::int32_t>(offset + min);
}

float ZelRandom::Range(float min, float max) { return min + (max - min) * Value(); }

std::int32_t ZelRandom::NextInt() { return Generate(); }

double ZelRandom::NextDouble() { return static_cast<double>(Generate()) / static_cast<double>(kModulus); }

float ZelRandom::WeightedRandom(float min, float max, float gamma) {
  return min + (max - min) * std::pow(Value(), gamma);
}

}  // namespace Kelvaro::Roadvex
