#pragma once
// The random source of the decorative animations (start delays, duration variation, start
// angles). It is kept apart from the engine's random sequence so that props in a scene do not
// change the draws the game itself makes: the same inputs still give the same run.
namespace Kelvaro::Roadvex {

struct DecorRandom {
  // Uniform in [min, max] (min when max < min).
  static float Range(float min, float max);
  static void Seed(unsigned seed);
};

}  // namespace Kelvaro::Roadvex
