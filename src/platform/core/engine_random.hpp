#pragma once
// The engine's general-purpose random generator (xorshift128), process-wide. Its state can be saved
// and restored, so that a seeded draw can leave every other random sequence unchanged.
#include <cstdint>

namespace roadvex::platform {

class EngineRandom {
 public:
  struct State {
    std::uint32_t s0, s1, s2, s3;
    bool operator==(const State&) const = default;
  };

  static void initState(std::int32_t seed);
  static State state();
  static void setState(const State& state);
  static std::uint32_t nextUInt();
  // [0, 1]
  static float value();
  // [min, max) for integers; a max not above min returns min.
  static int range(int min, int max);
  // [min, max] for floats.
  static float range(float min, float max);
};

}  // namespace roadvex::platform
