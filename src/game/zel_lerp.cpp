/*
 * Computes values between a and b for elapsed time t out of duration d, one function per curve,
 * with Ease choosing the curve from a Lerp value. Every scalar curve returns b when d is zero or
 * negative, which also keeps a zero d out of the divisions. Only LinearTween clamps t; the others
 * use it as given, so callers keep it within 0..d. Where a curve uses u = t / (d / 2), values
 * below 1 are the first half. Vectors and colours are eased component by component.
 */
#include "game/zel_lerp.hpp"

#include <cmath>

namespace Kelvaro::Roadvex {

namespace {
constexpr float kPi = roadvex::platform::kPi;
constexpr float kTwoPi = 2.0f * roadvex::platform::kPi;
}  // namespace

// Each kind below follows Penner's form with c = b - a.

float ZelLerp::LinearTween(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  // With d = 10, a t of 12 counts as 10 and gives b, and a t of -1 gives a.
  t = t < 0.0f ? 0.0f : (t > d ? d : t);
  return (b - a) * t / d + a;
}

// Plain EaseInOut is the quadratic curve, so both Lerp values give the same result.
float ZelLerp::EaseInOut(float a, float b, float t, float d) { return EaseInOutQuad(a, b, t, d); }

float ZelLerp::EaseInQuad(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float x = t / d;
  return (b - a) * x * x + a;
}

float ZelLerp::EaseOutQuad(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float x = t / d;
  // x * (x - 2) falls from 0 to -1 and the minus sign turns it into a slowing rise: x = 0.5 gives
  // 0.75 of the distance.
  return -(b - a) * x * (x - 2.0f) + a;
}

float ZelLerp::EaseInOutQuad(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  float u = t / (d / 2.0f);
  if (u < 1.0f) return c / 2.0f * u * u + a;
  // Restarts u at 0 for the second half. The bracket is then -1 at the middle, which gives a + c /
  // 2 where the first half ended, and -2 at t = d, which gives b.
  u -= 1.0f;
  return -c / 2.0f * (u * (u - 2.0f) - 1.0f) + a;
}

float ZelLerp::EaseInCubic(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float x = t / d;
  return (b - a) * x * x * x + a;
}

float ZelLerp::EaseOutCubic(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  // u runs from -1 to 0, so its cube plus 1 climbs from 0 to 1 and flattens at the end: halfway,
  // -0.125 + 1 = 0.875.
  const float u = t / d - 1.0f;
  return (b - a) * (u * u * u + 1.0f) + a;
}

float ZelLerp::EaseInOutCubic(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  float u = t / (d / 2.0f);
  if (u < 1.0f) return c / 2.0f * u * u * u + a;
  // Shifts the second half to -1..0, where the bracket below goes from 1 to 2 and the result from
  // a + c / 2 to b.
  u -= 2.0f;
  return c / 2.0f * (u * u * u + 2.0f) + a;
}

float ZelLerp::EaseInQuart(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float x = t / d;
  return (b - a) * x * x * x * x + a;
}

float ZelLerp::EaseOutQuart(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float u = t / d - 1.0f;
  // An even power drops the sign of u, hence minus 1 and a leading minus instead of the cubic's
  // plus 1. Halfway, 0.0625 - 1 gives 0.9375 of the distance.
  return -(b - a) * (u * u * u * u - 1.0f) + a;
}

float ZelLerp::EaseInOutQuart(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  float u = t / (d / 2.0f);
  if (u < 1.0f) return c / 2.0f * u * u * u * u + a;
  u -= 2.0f;
  // The fourth power falls from 1 to 0, so the bracket goes from -1 to -2 and the negated half
  // range yields c / 2 up to c.
  return -c / 2.0f * (u * u * u * u - 2.0f) + a;
}

float ZelLerp::EaseInQuint(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float x = t / d;
  return (b - a) * x * x * x * x * x + a;
}

float ZelLerp::EaseOutQuint(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float u = t / d - 1.0f;
  // The odd power keeps the sign of u, as in the cubic: halfway, -0.03125 + 1 = 0.96875.
  return (b - a) * (u * u * u * u * u + 1.0f) + a;
}

float ZelLerp::EaseInOutQuint(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  float u = t / (d / 2.0f);
  if (u < 1.0f) return c / 2.0f * u * u * u * u * u + a;
  u -= 2.0f;
  return c / 2.0f * (u * u * u * u * u + 2.0f) + a;
}

float ZelLerp::EaseInSine(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  // The cosine goes from 1 to 0 over a quarter turn, so -c + c cancels at the start and the full c
  // remains at the end.
  return -c * std::cos(t / d * (kPi / 2.0f)) + c + a;
}

float ZelLerp::EaseOutSine(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  return (b - a) * std::sin(t / d * (kPi / 2.0f)) + a;
}

float ZelLerp::EaseInOutSine(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  // Half a turn takes the cosine from 1 to -1, which covers both halves without a branch; the
  // middle gives exactly half the range, up to rounding.
  return -(b - a) / 2.0f * (std::cos(kPi * t / d) - 1.0f) + a;
}

float ZelLerp::EaseInExpo(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  // The power is 2^-10 at t = 0, not 0, so without this line the curve would start c / 1024 away
  // from a.
  if (t == 0.0f) return a;
  return (b - a) * std::pow(2.0f, 10.0f * (t / d - 1.0f)) + a;
}

float ZelLerp::EaseOutExpo(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  // The same gap at the other end: the formula stops c / 1024 short of b.
  if (t == d) return b;
  return (b - a) * (-std::pow(2.0f, -10.0f * t / d) + 1.0f) + a;
}

float ZelLerp::EaseInOutExpo(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  if (t == 0.0f) return a;
  if (t == d) return b;
  const float c = b - a;
  float u = t / (d / 2.0f);
  // The exponent reaches 0 at u = 1, so this half ends at a + c / 2, which is also where the other
  // half starts.
  if (u < 1.0f) return c / 2.0f * std::pow(2.0f, 10.0f * (u - 1.0f)) + a;
  u -= 1.0f;
  return c / 2.0f * (-std::pow(2.0f, -10.0f * u) + 2.0f) + a;
}

float ZelLerp::EaseInCirc(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float x = t / d;
  // Needs t no larger than d: beyond that the root's argument is negative and the result is NaN.
  return -(b - a) * (std::sqrt(1.0f - x * x) - 1.0f) + a;
}

float ZelLerp::EaseOutCirc(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float u = t / d - 1.0f;
  // u goes from -1 to 0, so the root rises steeply from 0 and levels off at 1. Halfway, sqrt(0.75)
  // is about 0.87.
  return (b - a) * std::sqrt(1.0f - u * u) + a;
}

float ZelLerp::EaseInOutCirc(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  float u = t / (d / 2.0f);
  if (u < 1.0f) return -c / 2.0f * (std::sqrt(1.0f - u * u) - 1.0f) + a;
  u -= 2.0f;
  return c / 2.0f * (std::sqrt(1.0f - u * u) + 1.0f) + a;
}

namespace {
// Amplitude and phase shift of the elastic curves.
void elasticShape(float c, float& amplitude, float period, float& shift) {
  // An amplitude smaller than the distance cannot reach the target, so the distance itself is used
  // with a quarter-period shift, where the sine is at its peak.
  if (amplitude < std::fabs(c)) {
    amplitude = c;
    shift = period / 4.0f;
  } else {
    // A larger amplitude needs a smaller shift for the wave to meet the end point: c = 4 and
    // amplitude 8 give asin(0.5), a shift of one twelfth of the period.
    shift = period / kTwoPi * std::asin(c / amplitude);
  }
}
}  // namespace

float ZelLerp::EaseInElastic(float a, float b, float t, float d, float m, float p) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  if (t == 0.0f) return a;
  float x = t / d;
  if (x == 1.0f) return b;
  // A period of 0 means "choose one" and must be replaced before it is used for the shift and as a
  // divisor.
  if (p == 0.0f) p = d * 0.3f;
  float s;
  elasticShape(c, m, p, s);
  x -= 1.0f;
  // The power is the envelope, growing from about 1/1024 to 1, so the swings widen until the curve
  // arrives at b.
  return -(m * std::pow(2.0f, 10.0f * x) * std::sin((x * d - s) * kTwoPi / p)) + a;
}

float ZelLerp::EaseOutElastic(float a, float b, float t, float d, float m, float p) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  if (t == 0.0f) return a;
  const float x = t / d;
  if (x == 1.0f) return b;
  if (p == 0.0f) p = d * 0.3f;
  float s;
  elasticShape(c, m, p, s);
  // Here the envelope shrinks from 1 towards 1/1024, so the curve swings around b and settles.
  return m * std::pow(2.0f, -10.0f * x) * std::sin((x * d - s) * kTwoPi / p) + c + a;
}

float ZelLerp::EaseInOutElastic(float a, float b, float t, float d, float m, float p) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  if (t == 0.0f) return a;
  float u = t / (d / 2.0f);
  if (u == 2.0f) return b;
  if (p == 0.0f) p = d * (0.3f * 1.5f);
  float s;
  elasticShape(c, m, p, s);
  // u now runs from -1 to 1. The envelope grows up to the middle and decays after it, and 0.5
  // scales each half to half the swing.
  u -= 1.0f;
  if (u < 0.0f) return -0.5f * (m * std::pow(2.0f, 10.0f * u) * std::sin((u * d - s) * kTwoPi / p)) + a;
  return m * std::pow(2.0f, -10.0f * u) * std::sin((u * d - s) * kTwoPi / p) * 0.5f + c + a;
}

float ZelLerp::EaseInBack(float a, float b, float t, float d, float s) {
  if (d <= 0.0f) return b;
  const float x = t / d;
  // The last factor is negative while x is below s / (s + 1), so the value first backs away from
  // b. With s = 1 and x = 0.25 it is 0.0625 * -0.5, about 3% of the distance behind a.
  return (b - a) * x * x * ((s + 1.0f) * x - s) + a;
}

float ZelLerp::EaseOutBack(float a, float b, float t, float d, float s) {
  if (d <= 0.0f) return b;
  const float u = t / d - 1.0f;
  // The mirrored case passes b before returning: s = 1 at three quarters of the time gives 1.03125
  // of the distance.
  return (b - a) * (u * u * ((s + 1.0f) * u + s) + 1.0f) + a;
}

float ZelLerp::EaseInOutBack(float a, float b, float t, float d, float s) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  // Scaled before either half uses it, so a given s pulls back further relative to the c / 2 that
  // each half covers.
  s *= 1.525f;
  float u = t / (d / 2.0f);
  if (u < 1.0f) return c / 2.0f * (u * u * ((s + 1.0f) * u - s)) + a;
  u -= 2.0f;
  return c / 2.0f * (u * u * ((s + 1.0f) * u + s) + 2.0f) + a;
}

ZelLerp::Vec3 ZelLerp::EaseInBack(const Vec3& a, const Vec3& b, float t, float d, float s) {
  return {EaseInBack(a.x, b.x, t, d, s), EaseInBack(a.y, b.y, t, d, s), EaseInBack(a.z, b.z, t, d, s)};
}
ZelLerp::Vec3 ZelLerp::EaseOutBack(const Vec3& a, const Vec3& b, float t, float d, float s) {
  return {EaseOutBack(a.x, b.x, t, d, s), EaseOutBack(a.y, b.y, t, d, s), EaseOutBack(a.z, b.z, t, d, s)};
}
ZelLerp::Vec3 ZelLerp::EaseInOutBack(const Vec3& a, const Vec3& b, float t, float d, float s) {
  return {EaseInOutBack(a.x, b.x, t, d, s), EaseInOutBack(a.y, b.y, t, d, s), EaseInOutBack(a.z, b.z, t, d, s)};
}

float ZelLerp::EaseOutBounce(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  float x = t / d;
  // Four parabolas with the same steepness. 7.5625 is 2.75 squared, so this first one reaches
  // exactly 1, the landing on b, at x = 1 / 2.75.
  if (x < 1.0f / 2.75f) return c * (7.5625f * x * x) + a;
  if (x < 2.0f / 2.75f) {
    // Centres x on the lowest point of this bounce, 0.75 of the way. At either edge x is 0.5 /
    // 2.75 from the centre and 0.25 + 0.75 is 1 again; the later pieces join in the same way.
    x -= 1.5f / 2.75f;
    return c * (7.5625f * x * x + 0.75f) + a;
  }
  if (x < 2.5f / 2.75f) {
    x -= 2.25f / 2.75f;
    return c * (7.5625f * x * x + 0.9375f) + a;
  }
  x -= 2.625f / 2.75f;
  return c * (7.5625f * x * x + 0.984375f) + a;
}

float ZelLerp::EaseInBounce(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  // Plays the out curve backwards in time and subtracts it from the range, so t = 0 gives c - c +
  // a and t = d gives c - 0 + a.
  return c - EaseOutBounce(0.0f, c, d - t, d) + a;
}

float ZelLerp::EaseInOutBounce(float a, float b, float t, float d) {
  if (d <= 0.0f) return b;
  const float c = b - a;
  // Each half runs a whole bounce at double speed and half height, from 0 so that a is added only
  // once. Both give a + c / 2 at the middle.
  if (t < d / 2.0f) return EaseInBounce(0.0f, c, t * 2.0f, d) * 0.5f + a;
  return EaseOutBounce(0.0f, c, t * 2.0f - d, d) * 0.5f + c * 0.5f + a;
}

float ZelLerp::Ease(Lerp type, float a, float b, float t, float d) {
  switch (type) {
    case Lerp::LinearTween: return LinearTween(a, b, t, d);
    case Lerp::EaseInOut: return EaseInOut(a, b, t, d);
    case Lerp::EaseInQuad: return EaseInQuad(a, b, t, d);
    case Lerp::EaseOutQuad: return EaseOutQuad(a, b, t, d);
    case Lerp::EaseInOutQuad: return EaseInOutQuad(a, b, t, d);
    case Lerp::EaseInCubic: return EaseInCubic(a, b, t, d);
    case Lerp::EaseOutCubic: return EaseOutCubic(a, b, t, d);
    case Lerp::EaseInOutCubic: return EaseInOutCubic(a, b, t, d);
    case Lerp::EaseInQuart: return EaseInQuart(a, b, t, d);
    case Lerp::EaseOutQuart: return EaseOutQuart(a, b, t, d);
    case Lerp::EaseInOutQuart: return EaseInOutQuart(a, b, t, d);
    case Lerp::EaseInQuint: return EaseInQuint(a, b, t, d);
    case Lerp::EaseOutQuint: return EaseOutQuint(a, b, t, d);
    case Lerp::EaseInOutQuint: return EaseInOutQuint(a, b, t, d);
    case Lerp::EaseInSine: return EaseInSine(a, b, t, d);
    case Lerp::EaseOutSine: return EaseOutSine(a, b, t, d);
    case Lerp::EaseInOutSine: return EaseInOutSine(a, b, t, d);
    case Lerp::EaseInExpo: return EaseInExpo(a, b, t, d);
    case Lerp::EaseOutExpo: return EaseOutExpo(a, b, t, d);
    case Lerp::EaseInOutExpo: return EaseInOutExpo(a, b, t, d);
    case Lerp::EaseInCirc: return EaseInCirc(a, b, t, d);
    case Lerp::EaseOutCirc: return EaseOutCirc(a, b, t, d);
    case Lerp::EaseInOutCirc: return EaseInOutCirc(a, b, t, d);
    // The elastic and back curves get their declared default shape arguments when chosen by type;
    // other values need a direct call.
    case Lerp::EaseInElastic: return EaseInElastic(a, b, t, d);
    case Lerp::EaseOutElastic: return EaseOutElastic(a, b, t, d);
    case Lerp::EaseInOutElastic: return EaseInOutElastic(a, b, t, d);
    case Lerp::EaseInBack: return EaseInBack(a, b, t, d);
    case Lerp::EaseOutBack: return EaseOutBack(a, b, t, d);
    case Lerp::EaseInOutBack: return EaseInOutBack(a, b, t, d);
    case Lerp::EaseInBounce: return EaseInBounce(a, b, t, d);
    case Lerp::EaseOutBounce: return EaseOutBounce(a, b, t, d);
    case Lerp::EaseInOutBounce: return EaseInOutBounce(a, b, t, d);
  }
  // A value outside the enumeration falls back to the linear curve, clamping included.
  return LinearTween(a, b, t, d);
}

// Gives the bare progress factor for callers that blend something themselves: t = 0.5, EaseInQuad
// and d = 1 yield 0.25.
float ZelLerp::Float(float t, Lerp type, float d) { return Ease(type, 0.0f, 1.0f, t, d); }

ZelLerp::Vec3 ZelLerp::Ease(Lerp type, const Vec3& a, const Vec3& b, float t, float d) {
  return {Ease(type, a.x, b.x, t, d), Ease(type, a.y, b.y, t, d), Ease(type, a.z, b.z, t, d)};
}

ZelLerp::Color ZelLerp::Ease(Lerp type, const Color& a, const Color& b, float t, float d) {
  // Alpha is eased like the other channels. Elastic and back curves can carry a channel outside
  // the range between its two end values.
  return {Ease(type, a.r, b.r, t, d), Ease(type, a.g, b.g, t, d), Ease(type, a.b, b.b, t, d), Ease(type, a.a, b.a, t, d)};
}

}  // namespace Kelvaro::Roadvex
