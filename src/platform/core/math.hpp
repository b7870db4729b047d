/*
 * Provides the small value types and inline arithmetic for positions, directions, colours,
 * rotations and transforms. The layers build on each other: the scalar helpers serve the vectors,
 * Vec3 serves Quat, and a Quat becomes a Mat4 through rotation() or trs(). Products of both Quat
 * and Mat4 apply the right-hand operand first. Rotating a vector or building a matrix takes the
 * quaternion to be of unit length and does not normalise it. Several degenerate inputs, such as a
 * zero-length vector to normalise or a singular matrix to invert, give a fixed fallback instead of
 * dividing by zero.
 */
#pragma once
// Vectors, quaternions, colours and matrices of the engine layer.
//
// World convention: x right, y up, z forward; the ground is the x-z plane. A positive yaw turns
// forward (+z) toward +x (clockwise seen from above). Angles in the public API are degrees unless a
// name says radians. All arithmetic is single precision, like the game's data.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace roadvex::platform {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
// Vec2 and Vec3 vectors no longer than this normalise to the zero vector, so callers can get a
// result whose length is 0 rather than 1.
constexpr float kEpsilon = 1e-5f;

// ---- scalar helpers -------------------------------------------------------------------------
namespace fmath {
// A NaN passes through unchanged, since both comparisons are false for it.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// A 64-bit result held to the 32-bit range: counters and balances stop at the ends instead of wrapping.
inline std::int32_t saturate32(std::int64_t v) {
  // The comparison is made in 64 bits before narrowing: 3,000,000,000 becomes 2,147,483,647 rather
  // than a negative number.
  return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// A t outside 0..1 extrapolates: from 0 to 10 with t = 1.5 gives 15.
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works on a falling range: a = 20, b = 10, v = 12 gives -8 / -10 = 0.8. Equal ends would
// divide by zero, so they give 0.
inline float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
// Zero counts as positive, so the result is never 0.
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// Returns the target itself once it is within reach, so repeated steps end exactly on it without
// overshooting: 0 towards 10 by 3 gives 3, and 9 towards 10 by 3 gives 10. A negative maxDelta
// moves away from the target.
inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}
// Wraps t into [0, length).
inline float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Rises from 0 to length and falls back over a period of twice the length: t = 7 with length 5
// gives 5 - |7 - 5| = 3.
inline float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float deltaAngle(float current, float target) {
  // From 350 to 10 the raw difference -340 wraps to 20; from 10 to 350 it wraps to 340, which the
  // next line turns into -20.
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// Takes the short way round but does not wrap the result: halfway from 350 to 10 is 360, not 0.
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
inline bool approximately(float a, float b) {
  // The tolerance grows with the larger magnitude, as float spacing does; the fixed 1e-7 takes
  // over near zero, where a relative tolerance would shrink to nothing.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-7f);
}
inline float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  // The cubic 3t² - 2t³ has zero slope at both ends, so motion eases in and out: t = 0.25 becomes
  // 0.1875 - 0.03125 = 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}
}  // namespace fmath

// ---- Vec2 -----------------------------------------------------------------------------------
struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison of components with no tolerance; computed values that differ by rounding are
  // unequal.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrLength() const { return x * x + y * y; }
  Vec2 normalized() const {
    float l = length();
    return l > kEpsilon ? Vec2{x / l, y / l} : Vec2{};
  }
  static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  // z of the 3D cross product of (a, 0) and (b, 0).
  static constexpr float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
  static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
  static Vec2 lerp(Vec2 a, Vec2 b, float t) { t = fmath::clamp01(t); return a + (b - a) * t; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

// ---- Vec3 -----------------------------------------------------------------------------------
struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  // Index 0 is x and 1 is y; every other index falls through to z, with no range check.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  Vec3 normalized() const {
    float l = length();
    return l > kEpsilon ? Vec3{x / l, y / l, z / l} : Vec3{};
  }
  // Drops the height for work on the ground plane; world z becomes the y of the result.
  Vec2 xz() const { return {x, z}; }

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }

  static constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
  static Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return lerpUnclamped(a, b, fmath::clamp01(t)); }
  static constexpr Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
  static Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float l = d.length();
    // The zero-length test matters when maxDelta is negative: the first test then fails even at
    // the target, and the division below would be by zero.
    if (l <= maxDelta || l == 0.0f) return target;
    return current + d / l * maxDelta;
  }
  static Vec3 project(const Vec3& v, const Vec3& onNormal) {
    // Dividing by the squared length means onNormal need not be a unit vector: projecting (3, 4,
    // 0) on (0, 2, 0) gives (0, 2, 0) * (8 / 4) = (0, 4, 0).
    float s = dot(onNormal, onNormal);
    return s < 1e-12f ? zero() : onNormal * (dot(v, onNormal) / s);
  }
  // With a near-zero normal project() returns zero, so v comes back unchanged.
  static Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - project(v, planeNormal); }
  static Vec3 clampLength(const Vec3& v, float maxLength) {
    float l = v.length();
    // Shortens without turning: (3, 4, 0) has length 5, so a limit of 2.5 halves it to (1.5, 2,
    // 0). Shorter vectors pass through untouched.
    return l > maxLength && l > 0.0f ? v * (maxLength / l) : v;
  }
  // Unsigned angle in degrees between two directions.
  static float angle(const Vec3& from, const Vec3& to) {
    // Product of both lengths with a single square root, so the inputs need not be normalised.
    float d = std::sqrt(from.sqrLength() * to.sqrLength());
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN;
    // the clamp prevents that.
    return std::acos(fmath::clamp(dot(from, to) / d, -1.0f, 1.0f)) * kRad2Deg;
  }
  // Angle in degrees from `from` to `to`, positive when turning clockwise about `axis`
  // (with axis = up: positive turns toward +x from +z).
  static float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = angle(from, to);
    // From +z to +x the cross product is +y, so about up the angle is +90; swapping the two gives
    // -90. When the cross product is zero or perpendicular to the axis, as for opposite
    // directions, the angle stays positive.
    return dot(axis, cross(from, to)) < 0.0f ? -a : a;
  }
  // The normal must have unit length, otherwise the factor 2 is wrong: (1, -1, 0) off a floor with
  // normal up has dot -1 and becomes (1, 1, 0).
  static Vec3 reflect(const Vec3& dir, const Vec3& normal) { return dir - normal * (2.0f * dot(normal, dir)); }
  static Vec3 min(const Vec3& a, const Vec3& b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
  static Vec3 max(const Vec3& a, const Vec3& b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
};
constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

// ---- Vec4 -----------------------------------------------------------------------------------
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vec4 operator+(const Vec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vec4 operator-(const Vec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr bool operator==(const Vec4&) const = default;
};

// ---- Color ----------------------------------------------------------------------------------
struct Color {
  // Alpha starts at 1, so a default Color is opaque black. The arithmetic operators below treat
  // alpha like the other channels: multiplying by 0.5 also halves the opacity.
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
  static Color lerp(const Color& x, const Color& y, float t) {
    t = fmath::clamp01(t);
    return x + (y - x) * t;
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  // From 0xRRGGBB.
  static constexpr Color hex(std::uint32_t rgb, float alpha = 1.0f) {
    // Bits above the lowest 24 are ignored, and alpha comes only from the parameter: 0xFF8000
    // gives red 1, green 128 / 255 (about 0.502) and blue 0.
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
  }
};

// ---- Quat -----------------------------------------------------------------------------------
struct Quat {
  // The default is the identity rotation, not an all-zero quaternion.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat identity() { return {0, 0, 0, 1}; }

  // Hamilton product: (a * b) turns a vector by b first and then by a, so the order of the factors
  // matters.
  constexpr Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vec3 operator*(const Vec3& v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 q{x, y, z};
    // Holds for unit quaternions only. t carries the factor 2 that both terms share, which leaves
    // just two cross products.
    Vec3 t = Vec3::cross(q, v) * 2.0f;
    return v + t * w + Vec3::cross(q, t);
  }
  // Equals inverse() for a unit quaternion, without the division.
  constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
  Quat inverse() const {
    float n = x * x + y * y + z * z + w * w;
    // Divides by the squared length, so this also inverts a quaternion that is not normalised.
    return n > 0.0f ? Quat{-x / n, -y / n, -z / n, w / n} : identity();
  }
  Quat normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    return n > 1e-12f ? Quat{x / n, y / n, z / n, w / n} : identity();
  }
  static constexpr float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  static Quat angleAxis(float degrees, const Vec3& axis) {
    Vec3 n = axis.normalized();
    // A quaternion stores half the angle: 90 degrees about up gives sin 45 and cos 45, that is (0,
    // 0.707, 0, 0.707).
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  // Rotation by z degrees about z, then x about x, then y about y (world axes); yaw is y.
  static Quat euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first, so this order must match the decomposition in
    // eulerAngles(). For example, euler(0, 90, 0) turns +z to +x.
    return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) * angleAxis(zDeg, Vec3::forward());
  }
  static Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }
  static Quat yaw(float degrees) { return angleAxis(degrees, Vec3::up()); }
  // Euler angles in degrees (each in [0, 360)) matching euler().
  Vec3 eulerAngles() const {
    // The matrix terms below hold only for unit length.
    Quat q = normalized();
    // Rotation matrix elements used for the y-x-z decomposition.
    float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    // For the y-x-z order this element is minus the sine of the x angle, which is why ex is
    // recovered with asin(-m12).
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    float ex = std::asin(fmath::clamp(-m12, -1.0f, 1.0f));
    float ey, ez;
    // Near x = ±90 degrees the y and z turns act about the same axis, and both atan2 calls would
    // get arguments close to zero. The other branch sets z to 0 and puts the whole turn into y, so
    // the rotation is kept but the original y and z are not.
    if (std::fabs(m12) < 0.99999f) {
      ey = std::atan2(m02, m22);
      ez = std::atan2(m10, m11);
    } else {
      float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
      float m20 = 2.0f * (q.x * q.z - q.w * q.y);
      ey = std::atan2(-m20, m00);
      ez = 0.0f;
    }
    // A tiny negative angle plus 360 can round to exactly 360 in single precision; it is folded to
    // 0 to keep the result below 360.
    auto wrap = [](float deg) { return fmath::repeat(deg, 360.0f) >= 360.0f ? 0.0f : fmath::repeat(deg, 360.0f); };
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
  }
  // Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
  static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up()) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-12f) return identity();
    // In this convention up x forward is right: y x z = x. Swapping the operands would mirror the
    // basis.
    Vec3 r = Vec3::cross(up, f);
    if (r.sqrLength() < 1e-12f) {
      // forward parallel to up: pick any perpendicular right.
      r = Vec3::cross(std::fabs(f.x) < 0.9f ? Vec3::right() : Vec3::forward(), f);
      // The helper axis is one that f does not lie close to, so the first cross product is not
      // near zero. This second one is again perpendicular to f.
      r = Vec3::cross(f, r);
    }
    r = r.normalized();
    // f and r are perpendicular unit vectors, so u needs no normalising. It replaces the caller's
    // up, which served only as a hint.
    Vec3 u = Vec3::cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float trace = r.x + u.y + f.z;
    Quat q;
    // Each branch divides by s, which is four times the component it computes as 0.25 * s.
    // Choosing a component that is large for this matrix keeps s away from zero. The identity has
    // trace 3, so s = 4 and w = 1.
    if (trace > 0.0f) {
      float s = std::sqrt(trace + 1.0f) * 2.0f;
      q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
      float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
      q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
      // Looking backwards ends up here: f = (0, 0, -1) gives r = (-1, 0, 0) and u = (0, 1, 0), so
      // the trace is -1, s = 4 and q = (0, 1, 0, 0), half a turn about y.
      float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
      q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
      float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
      q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q.normalized();
  }
  static Quat fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = Vec3::dot(a, b);
    // Directions within about 0.08 degrees of each other count as equal.
    if (d > 0.999999f) return identity();
    if (d < -0.999999f) {
      // For opposite directions the cross product of a and b vanishes and names no axis. Any axis
      // perpendicular to a gives a valid half turn; up replaces right when a lies along right.
      Vec3 axis = Vec3::cross(Vec3::right(), a);
      if (axis.sqrLength() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
      return angleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::cross(a, b);
    // Gives the half-angle quaternion without trigonometry: sin θ and 1 + cos θ are in the ratio
    // of sin(θ/2) to cos(θ/2). At 90 degrees both are 1 and normalise to 0.707. If either input is
    // zero, c and d are 0 and the result is the identity.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
  }
  static Quat slerp(const Quat& a, const Quat& b, float t) { return slerpUnclamped(a, b, fmath::clamp01(t)); }
  static Quat slerpUnclamped(const Quat& a, Quat b, float t) {
    float c = dot(a, b);
    // q and -q are the same rotation; flipping b when the dot product is negative makes the blend
    // take the shorter arc.
    if (c < 0.0f) { b = {-b.x, -b.y, -b.z, -b.w}; c = -c; }
    // For nearly equal rotations sin(th) approaches zero and the divisions below lose precision; a
    // normalised linear blend is practically the same there.
    if (c > 0.9995f) {
      return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
          .normalized();
    }
    float th = std::acos(c);
    float s = std::sin(th);
    // Weights that keep the angular speed constant over t. With th = 60 degrees and t = 0.5 both
    // are sin 30 / sin 60, about 0.577.
    float wa = std::sin((1.0f - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  }
  // Blends the components and renormalises: cheaper than slerp and along the same arc, but the
  // angular speed is not constant over t.
  static Quat lerp(const Quat& a, Quat b, float t) {
    t = fmath::clamp01(t);
    if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  static float angle(const Quat& a, const Quat& b) {
    // The absolute value makes q and -q count as the same rotation, so the angle never exceeds 180
    // degrees.
    float d = std::fabs(dot(a.normalized(), b.normalized()));
    // The dot product is the cosine of half the angle, hence the doubling. Rotations closer than
    // about 0.16 degrees report exactly 0.
    return d > 0.999999f ? 0.0f : std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
  }
  static Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float a = angle(from, to);
    // Avoids dividing by zero below, and ends a series of steps exactly on the target.
    if (a == 0.0f) return to;
    // The step becomes a fraction of the whole angle: 90 degrees apart with a limit of 30 gives t
    // = 1/3. The minimum stops it from passing the target.
    return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / a));
  }
};

// ---- Mat4 (column-major, column vectors) ----------------------------------------------------
struct Mat4 {
  // Starts as the identity, which the factories below rely on when they set only some entries.
  // Each group of four is a column, so the translation sits in m[12] to m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  static Mat4 identity() { return {}; }
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        // Sums go into a separate matrix, so multiplying a matrix by itself reads unchanged
        // operands.
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  Vec3 transformPoint(const Vec3& p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Projection matrices give a w other than 1 and need the perspective divide; w = 0 would
    // divide by zero, so the point is then returned undivided.
    return w != 0.0f && w != 1.0f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
  }
  // Leaves out the translation column and the divide by w. Scale still applies, so the result may
  // not have unit length.
  Vec3 transformDirection(const Vec3& d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
  }
  static Mat4 translation(const Vec3& t) {
    Mat4 r;
    r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
    return r;
  }
  static Mat4 scaling(const Vec3& s) {
    Mat4 r;
    r.at(0, 0) = s.x; r.at(1, 1) = s.y; r.at(2, 2) = s.z;
    return r;
  }
  static Mat4 rotation(const Quat& q) {
    Mat4 r;
    // Needs a unit quaternion. The columns of the result are the rotated x, y and z axes.
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.at(0, 0) = 1 - 2 * (yy + zz); r.at(0, 1) = 2 * (xy - wz);     r.at(0, 2) = 2 * (xz + wy);
    r.at(1, 0) = 2 * (xy + wz);     r.at(1, 1) = 1 - 2 * (xx + zz); r.at(1, 2) = 2 * (yz - wx);
    r.at(2, 0) = 2 * (xz - wy);     r.at(2, 1) = 2 * (yz + wx);     r.at(2, 2) = 1 - 2 * (xx + yy);
    return r;
  }
  // translation(t) * rotation(q) * scaling(s), composed directly. The product's sums start from
  // +0, so a zero entry comes out as +0 there: the "+ 0.0f" keeps the values bit for bit.
  static Mat4 trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r = rotation(q);
    const float scale[3] = {s.x, s.y, s.z};
    // Each column is multiplied by its own factor, so the scale acts along the object's axes
    // before the rotation. Scaling rows instead would stretch along the world axes.
    for (int c = 0; c < 3; ++c)
      for (int row = 0; row < 3; ++row) r.at(row, c) = r.at(row, c) * scale[c] + 0.0f;
    r.at(0, 3) = t.x + 0.0f;
    r.at(1, 3) = t.y + 0.0f;
    r.at(2, 3) = t.z + 0.0f;
    return r;
  }
  // General 4x4 inverse; returns identity when singular.
  Mat4 inverse() const;
};

inline Mat4 Mat4::inverse() const {
  const float* a = m;
  float inv[16];
  // inv holds the adjugate, the transposed matrix of cofactors; dividing it by the determinant at
  // the end gives the inverse.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands the determinant along the first column, reusing four cofactors already computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // The limit is absolute, so very small scales count as singular too: a uniform scale of 1e-7 has
  // determinant 1e-21 and yields the identity.
  if (std::fabs(det) < 1e-20f) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

}  // namespace roadvex::platform
