/*
 * Samples the colour and alpha tracks separately with one shared routine, so their keys need not
 * match in number or time.
 */
#include "platform/core/color_gradient.hpp"

namespace roadvex::platform {
namespace {
template <class Key, class Value, class Get>
Value sample(const std::vector<Key>& keys, float t, Value fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      // Fraction of the way between the two keys: for keys at 0.2 and 0.6, t = 0.3 gives 0.25.
      const float u = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
      return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * u;
    }
  return get(keys.back());
}
}  // namespace

ColorGradient ColorGradient::between(const Color& from, const Color& to) {
  ColorGradient g;
  g.colorKeys = {{from, 0}, {to, 1}};
  g.alphaKeys = {{from.a, 0}, {to.a, 1}};
  return g;
}

Color ColorGradient::evaluate(float time) const {
  Color c = sample(colorKeys, time, Color::white(), [](const GradientColorKey& k) { return k.color; });
  // Replaces the blended colour's own alpha, so alpha stored in a colour key has no effect.
  c.a = sample(alphaKeys, time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return c;
}

}  // namespace roadvex::platform
