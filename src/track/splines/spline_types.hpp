#pragma once
// Small value types of the spline toolkit.
#include <functional>

#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

// A 2D vector that can be stored in data assets.
struct Vector2S {
  float x = 0.0f;
  float y = 0.0f;
  constexpr Vector2S() = default;
  constexpr Vector2S(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2S(roadvex::platform::Vec2 v) : x(v.x), y(v.y) {}  // NOLINT: implicit by design
  constexpr operator roadvex::platform::Vec2() const { return {x, y}; }
  constexpr bool operator==(const Vector2S& o) const { return x == o.x && y == o.y; }
  std::size_t hash() const { return std::hash<float>{}(x * y); }
};

struct HitVector {
  bool inside = false;
  float time = 0.0f;
  roadvex::platform::Vec3 position{};
};

struct PosDir {
  roadvex::platform::Vec3 pos{};
  roadvex::platform::Vec3 dir{};
  bool didCollide = false;
};

struct PolePos {
  roadvex::platform::Vec3 pos{};
  roadvex::platform::Vec3 axis{};
  float height = 0.0f;
  float radius = 0.0f;
};

}  // namespace Kelvaro::Roadvex

template <>
struct std::hash<Kelvaro::Roadvex::Vector2S> {
  std::size_t operator()(const Kelvaro::Roadvex::Vector2S& v) const { return v.hash(); }
};
