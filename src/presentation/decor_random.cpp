/*
 * Every draw comes from a single generator with a fixed starting seed, so runs that never call
 * Seed repeat the same sequence.
 */
#include "presentation/decor_random.hpp"

#include <random>

namespace Kelvaro::Roadvex {
namespace {
std::mt19937& generator() {
  static std::mt19937 g(20261223u);
  return g;
}
}  // namespace

float DecorRandom::Range(float min, float max) {
  // An empty or reversed range returns min without using up a draw.
  if (!(max > min)) return min;
  return std::uniform_real_distribution<float>(min, max)(generator());
}

void DecorRandom::Seed(unsigned seed) { generator().seed(seed); }

}  // namespace Kelvaro::Roadvex
