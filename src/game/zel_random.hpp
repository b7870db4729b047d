#pragma once
// The game's shared seeded random sequence: the Park-Miller minimal-standard Lehmer generator
// (seed = seed * 16807 mod 2^31 - 1). One process-wide seed; every draw advances it.
#include <cstdint>

namespace Kelvaro::Roadvex {

class ZelRandom {
 public:
  static constexpr std::int32_t kModulus = 2147483647;
  static constexpr std::int32_t kMultiplier = 16807;

  // 0 is stored as 1 (the generator would stay at 0).
  static void SetSeed(std::int32_t newSeed);
  static std::int32_t GetSeed();
  // Advances the seed and returns it, in [0, 2^31 - 1).
  static std::int32_t Generate();
  // Generate() * 2^-31 as a float in [0, 1).
  static float Value();
  // floor(Value() * (max - min + (include ? 1 : 0))) + min.
  static std::int32_t Range(std::int32_t min, std::int32_t max, bool include);
  // min + (max - min) * Value().
  static float Range(float min, float max);
  static std::int32_t NextInt();
  // Generate() / (2^31 - 1), in [0, 1).
  static double NextDouble();
  // min + (max - min) * Value()^gamma: gamma above 1 favours values near min.
  static float WeightedRandom(float min, float max, float gamma);

 private:
  static inline std::int32_t seed = 1;
};

}  // namespace Kelvaro::Roadvex
