#include "vehicles/yaw_only.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Quat;
namespace fmath = roadvex::platform::fmath;

float EulerYaw(const Quat& rotation) {
  // The same operations as the y-x-z decomposition, for y alone.
  const Quat q = rotation.normalized();
  const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  float radians;
  if (std::fabs(m12) < 0.99999f) {
    const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    radians = std::atan2(m02, m22);
  } else {
    const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
    radians = std::atan2(-m20, m00);
  }
  const float degrees = fmath::repeat(radians * roadvex::platform::kRad2Deg, 360.0f);
  return degrees >= 360.0f ? 0.0f : degrees;
}

Quat YawRotation(float yawDegrees) {
  // angleAxis(yaw, up) times the two zero turns about x and z, which are exactly {0, 0, 0, 1}; the
  // products are kept because they can change the sign of a zero component.
  const float h = yawDegrees * roadvex::platform::kDeg2Rad * 0.5f;
  const bool zero = h == 0.0f;  // sin(±0) is ±0 and cos(±0) is 1
  const float s = zero ? h : std::sin(h);
  const float c = zero ? 1.0f : std::cos(h);
  constexpr Quat noTurn{0.0f, 0.0f, 0.0f, 1.0f};
  return (Quat{0.0f * s, 1.0f * s, 0.0f * s, c} * noTurn) * noTurn;
}

namespace {
std::array<std::uint32_t, 4> Bits(const Quat& q) {
  return {std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y), std::bit_cast<std::uint32_t>(q.z),
          std::bit_cast<std::uint32_t>(q.w)};
}
}  // namespace

void YawKeeper::Apply(roadvex::platform::Transform& t) {
  const Quat current = t.localRotation();
  // The conversion depends on the rotation's bits alone: the same rotation as last time gets the
  // same answer without it.
  if (!_known || Bits(current) != Bits(_seen)) {
    _seen = current;
    _level = YawRotation(EulerYaw(current));
    _stored = _level.normalized();  // what the setter would store
    _known = true;
  }
  // Often the rotation is level already: writing it again would mark the object and its whole
  // subtree as moved, and the next reads of their world placements would compute them anew.
  if (Bits(_stored) != Bits(current)) t.setLocalRotation(_level);
}

}  // namespace Kelvaro::Roadvex
