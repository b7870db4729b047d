#pragma once
// An editable colour gradient over 0..1: colour keys and alpha keys, each blended linearly between
// neighbours and held beyond the first and last key.
#include <vector>

#include "platform/core/math.hpp"

namespace roadvex::platform {

struct GradientColorKey {
  Color color;
  float time = 0;
};
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

class ColorGradient {
 public:
  ColorGradient() = default;
  // A gradient from `from` at 0 to `to` at 1, alpha included.
  static ColorGradient between(const Color& from, const Color& to);

  std::vector<GradientColorKey> colorKeys;  // in time order
  std::vector<GradientAlphaKey> alphaKeys;  // in time order

  // White when there are no colour keys, opaque when there are no alpha keys.
  Color evaluate(float time) const;
};

}  // namespace roadvex::platform
