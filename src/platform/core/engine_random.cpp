/*
 * Draws pseudo-random numbers from one shared state, which value() and both range() overloads
 * advance through nextUInt(). The first draw or state() call seeds it with a fixed number unless
 * initState() or setState() ran earlier, so an unseeded run repeats its sequence. Restoring a
 * saved state replays the draws that followed it.
 */
#include "platform/core/engine_random.hpp"

namespace roadvex::platform {
namespace {
EngineRandom::State& current() {
  static EngineRandom::State s = [] {
    EngineRandom::State init{};
    return init;
  }();
  return s;
}
bool seeded = false;

void ensureSeeded() {
  if (!seeded) EngineRandom::initState(0x5eed);
}
}  // namespace

void EngineRandom::initState(std::int32_t seed) {
  // Spread the seed over the four words with the multiplier of the Mersenne Twister's initialisation.
  std::uint32_t s = static_cast<std::uint32_t>(seed);
  State st{};
  st.s0 = s;
  st.s1 = st.s0 * 1812433253u + 1u;
  st.s2 = st.s1 * 1812433253u + 1u;
  st.s3 = st.s2 * 1812433253u + 1u;
  if ((st.s0 | st.s1 | st.s2 | st.s3) == 0) st.s3 = 1;
  current() = st;
  seeded = true;
}

EngineRandom::State EngineRandom::state() {
  ensureSeeded();
  return current();
}

void EngineRandom::setState(const State& state) {
  current() = state;
  // Four zero words would make every later draw zero, since shifting and xoring zeros gives zero.
  if ((state.s0 | state.s1 | state.s2 | state.s3) == 0) current().s3 = 1;
  seeded = true;
}

std::uint32_t EngineRandom::nextUInt() {
  ensureSeeded();
  State& st = current();
  std::uint32_t t = st.s0 ^ (st.s0 << 11);
  st.s0 = st.s1;
  st.s1 = st.s2;
  st.s2 = st.s3;
  st.s3 = st.s3 ^ (st.s3 >> 19) ^ t ^ (t >> 8);
  return st.s3;
}

float EngineRandom::value() { return static_cast<float>(nextUInt() & 0x7fffff) / static_cast<float>(0x7fffff); }

int EngineRandom::range(int min, int max) {
  // Returns without drawing, so the sequence does not advance.
  if (max <= min) return min;
  // Subtracting in 64 bits avoids overflow: -2147483648 to 2147483647 gives a span of 4294967295.
  std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(nextUInt() % span));
}

float EngineRandom::range(float min, float max) {
  float t = value();
  return min + (max - min) * t;
}

}  // namespace roadvex::platform
