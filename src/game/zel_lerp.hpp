#pragma once
// Easing between two values over a duration (Penner's equations), in single precision.
// Every kind takes a (start), b (end), t (elapsed time), d (duration) and returns
// a + (b - a) * f(t / d); vectors and colours are eased per component. Only LinearTween clamps t to
// [0, d]; the others extrapolate past d. A duration of 0 or less returns b.
#include <cstdint>

#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

enum class Lerp : std::int32_t {
  LinearTween, EaseInOut, EaseInQuad, EaseOutQuad, EaseInOutQuad, EaseInCubic, EaseOutCubic,
  EaseInOutCubic, EaseInQuart, EaseOutQuart, EaseInOutQuart, EaseInQuint, EaseOutQuint,
  EaseInOutQuint, EaseInSine, EaseOutSine, EaseInOutSine, EaseInExpo, EaseOutExpo, EaseInOutExpo,
  EaseInCirc, EaseOutCirc, EaseInOutCirc, EaseInElastic, EaseOutElastic, EaseInOutElastic,
  EaseInBack, EaseOutBack, EaseInOutBack, EaseInBounce, EaseOutBounce, EaseInOutBounce,
};

class ZelLerp {
 public:
  using Vec3 = roadvex::platform::Vec3;
  using Vec4 = roadvex::platform::Vec4;
  using Color = roadvex::platform::Color;

  static constexpr float kDefaultOvershoot = 1.70158f;

#define ZEL_LERP_KIND(Name)                                                   \
  static float Name(float a, float b, float t, float d);                      \
  static Vec3 Name(const Vec3& a, const Vec3& b, float t, float d) {          \
    return {Name(a.x, b.x, t, d), Name(a.y, b.y, t, d), Name(a.z, b.z, t, d)}; \
  }                                                                           \
  static Color Name(const Color& a, const Color& b, float t, float d) {       \
    return {Name(a.r, b.r, t, d), Name(a.g, b.g, t, d), Name(a.b, b.b, t, d), Name(a.a, b.a, t, d)}; \
  }

  ZEL_LERP_KIND(LinearTween)
  ZEL_LERP_KIND(EaseInOut)
  ZEL_LERP_KIND(EaseInQuad)
  ZEL_LERP_KIND(EaseOutQuad)
  ZEL_LERP_KIND(EaseInOutQuad)
  ZEL_LERP_KIND(EaseInCubic)
  ZEL_LERP_KIND(EaseOutCubic)
  ZEL_LERP_KIND(EaseInOutCubic)
  ZEL_LERP_KIND(EaseInQuart)
  ZEL_LERP_KIND(EaseOutQuart)
  ZEL_LERP_KIND(EaseInOutQuart)
  ZEL_LERP_KIND(EaseInQuint)
  ZEL_LERP_KIND(EaseOutQuint)
  ZEL_LERP_KIND(EaseInOutQuint)
  ZEL_LERP_KIND(EaseInSine)
  ZEL_LERP_KIND(EaseOutSine)
  ZEL_LERP_KIND(EaseInOutSine)
  ZEL_LERP_KIND(EaseInExpo)
  ZEL_LERP_KIND(EaseOutExpo)
  ZEL_LERP_KIND(EaseInOutExpo)
  ZEL_LERP_KIND(EaseInCirc)
  ZEL_LERP_KIND(EaseOutCirc)
  ZEL_LERP_KIND(EaseInOutCirc)
  ZEL_LERP_KIND(EaseInBounce)
  ZEL_LERP_KIND(EaseOutBounce)
  ZEL_LERP_KIND(EaseInOutBounce)
#undef ZEL_LERP_KIND

  // m: amplitude (below |b - a| means |b - a|), p: period (0 means 0.3 d, 0.45 d for in-out).
  static float EaseInElastic(float a, float b, float t, float d, float m = 0.0f, float p = 0.0f);
  static float EaseOutElastic(float a, float b, float t, float d, float m = 0.0f, float p = 0.0f);
  static float EaseInOutElastic(float a, float b, float t, float d, float m = 0.0f, float p = 0.0f);
  // s: overshoot.
  static float EaseInBack(float a, float b, float t, float d, float s = kDefaultOvershoot);
  static float EaseOutBack(float a, float b, float t, float d, float s = kDefaultOvershoot);
  static float EaseInOutBack(float a, float b, float t, float d, float s = kDefaultOvershoot);
  static Vec3 EaseInBack(const Vec3& a, const Vec3& b, float t, float d, float s = kDefaultOvershoot);
  static Vec3 EaseOutBack(const Vec3& a, const Vec3& b, float t, float d, float s = kDefaultOvershoot);
  static Vec3 EaseInOutBack(const Vec3& a, const Vec3& b, float t, float d, float s = kDefaultOvershoot);

  // The eased fraction (start 0, change 1) of `type`; LinearTween or a value outside 1..31 gives the
  // clamped linear fraction.
  static float Float(float t, Lerp type, float d);
  // The same for any kind by value, start and end: a + (b - a) * Float(t, type, d).
  static float Ease(Lerp type, float a, float b, float t, float d);
  static Vec3 Ease(Lerp type, const Vec3& a, const Vec3& b, float t, float d);
  static Color Ease(Lerp type, const Color& a, const Color& b, float t, float d);

  static Vec4 Color2Vector(const Color& c) { return {c.r, c.g, c.b, c.a}; }
  static Color Vector2Color(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
};

}  // namespace Kelvaro::Roadvex
