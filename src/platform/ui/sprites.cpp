/*
 * Draws the built-in sprites in code and keeps them by name. Each shape is a signed distance
 * function; Painter turns distance into soft-edged coverage, blends layers in call order and
 * converts the result to a byte texture. The library's get looks in the registry first and calls
 * build on a miss, so a built-in is painted on first request and shared afterwards. Sprites added
 * by the caller live in the same registry.
 */
#include "platform/ui/sprites.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace roadvex::platform {
namespace {

using Sdf = std::function<float(Vec2)>;  // signed distance in pixels, negative inside

float length(Vec2 v) { return v.length(); }
float smooth01(float x) { return fmath::clamp01(x); }

// A canvas of straight-alpha RGBA pixels that shapes are composited onto, back to front.
struct Painter {
  int w, h;
  std::vector<float> rgba;
  Painter(int width, int height) : w(width), h(height), rgba(static_cast<std::size_t>(width * height * 4), 0.0f) {}

  // Pixel centre in a space with the origin at the image centre, y up.
  Vec2 at(int x, int y) const { return {x + 0.5f - w * 0.5f, y + 0.5f - h * 0.5f}; }

  // A plain colour is wrapped as a function that ignores the position.
  void layer(const Sdf& sdf, Color c) {
    layer(sdf, [c](Vec2) { return c; });
  }
  void layer(const Sdf& sdf, const std::function<Color(Vec2)>& colour) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Vec2 p = at(x, y);
        // The edge fades over one pixel: distance -0.5 or less gives full cover, 0 gives half and
        // 0.5 or more gives none.
        const float cover = smooth01(0.5f - sdf(p));
        if (cover <= 0) continue;
        Color c = colour(p);
        const float a = c.a * cover;
        float* d = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
        // Source-over blending with straight alpha. White at 0.5 over black at 0.5 gives alpha
        // 0.75 and a channel of 0.5 / 0.75, about 0.67.
        const float outA = a + d[3] * (1 - a);
        // A fully transparent colour on an empty pixel would otherwise divide by zero.
        if (outA <= 0) continue;
        d[0] = (c.r * a + d[0] * d[3] * (1 - a)) / outA;
        d[1] = (c.g * a + d[1] * d[3] * (1 - a)) / outA;
        d[2] = (c.b * a + d[2] * d[3] * (1 - a)) / outA;
        // Written last, because the three channels above still need the old alpha.
        d[3] = outA;
      }
  }
  // Removes coverage where the shape is (a hole).
  void cut(const Sdf& sdf) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float cover = smooth01(0.5f - sdf(at(x, y)));
        // Scaling alpha alone is enough, since the colours are not premultiplied.
        rgba[static_cast<std::size_t>((y * w + x) * 4 + 3)] *= 1 - cover;
      }
  }

  std::shared_ptr<UiTexture> texture() const {
    auto t = std::make_shared<UiTexture>();
    t->width = w;
    t->height = h;
    t->channels = 4;
    t->pixels.resize(rgba.size());
    // Rows bottom-up already (y up), which is what GL expects.
    for (std::size_t i = 0; i < rgba.size(); ++i)
      t->pixels[i] = static_cast<std::uint8_t>(std::lround(fmath::clamp01(rgba[i]) * 255.0f));
    return t;
  }
};

// The half size includes the rounding. With half size 10 and r 4, the point (10, 0) gives q = (4,
// -6), so 4 + 0 - 4 = 0, right on the edge.
float sdRoundBox(Vec2 p, Vec2 halfSize, float r) {
  const Vec2 q{std::fabs(p.x) - halfSize.x + r, std::fabs(p.y) - halfSize.y + r};
  const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sdCircle(Vec2 p, float r) { return length(p) - r; }

float sdCapsule(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  // Finds the nearest point on the segment; clamping to its ends makes the caps round. The two
  // ends must differ, or this divides by zero.
  const float h = fmath::clamp01(Vec2::dot(pa, ba) / Vec2::dot(ba, ba));
  return length(pa - ba * h) - r;
}

// Exact distance to a closed polygon.
float sdPolygon(Vec2 p, const std::vector<Vec2>& v) {
  // Distances stay squared until the single root at the end. The polygon needs at least one
  // vertex.
  float d = Vec2::dot(p - v[0], p - v[0]);
  float s = 1;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i];
    const Vec2 w = p - v[i];
    const Vec2 b = w - e * fmath::clamp01(Vec2::dot(w, e) / Vec2::dot(e, e));
    d = std::min(d, Vec2::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // Each edge crossed by a horizontal ray from the point flips the sign, so an odd number of
    // crossings means inside and gives a negative result.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Mirroring folds the five arms onto half of one, so a single edge has to be measured. The tips
// lie at radius r and the notches at r * rf: 60 and 0.5 put the notches at 30.
float sdStar5(Vec2 p, float r, float rf) {
  const Vec2 k1{0.809016994375f, -0.587785252292f};
  const Vec2 k2{-k1.x, k1.y};
  p.x = std::fabs(p.x);
  p = p - k1 * (2.0f * std::max(Vec2::dot(k1, p), 0.0f));
  p = p - k2 * (2.0f * std::max(Vec2::dot(k2, p), 0.0f));
  p.x = std::fabs(p.x);
  p.y -= r;
  const Vec2 ba = Vec2{-k1.y, k1.x} * rf - Vec2{0, 1};
  const float h = fmath::clamp(Vec2::dot(p, ba) / Vec2::dot(ba, ba), 0.0f, r);
  return length(p - ba * h) * fmath::sign(p.y * ba.x - p.x * ba.y);
}

// Heart with its tip at the origin and its top near y = 1 (unit size).
float sdHeartUnit(Vec2 p) {
  p.x = std::fabs(p.x);
  // Beyond this diagonal the outline is the round lobe. Below it, the nearest point is either the
  // notch at (0, 1) or the straight side along y = x.
  if (p.y + p.x > 1.0f) return length(p - Vec2{0.25f, 0.75f}) - std::sqrt(2.0f) / 4.0f;
  const Vec2 a = p - Vec2{0.0f, 1.0f};
  const float m = 0.5f * std::max(p.x + p.y, 0.0f);
  const Vec2 b = p - Vec2{m, m};
  return std::sqrt(std::min(Vec2::dot(a, a), Vec2::dot(b, b))) * fmath::sign(p.x - p.y);
}

float unite(float a, float b) { return std::min(a, b); }

// A border left at zero means the sprite has nothing to slice.
Sprite make(const std::string& name, const Painter& painter, Vec4 border = {}) {
  Sprite s;
  s.name = name;
  s.texture = painter.texture();
  s.size = {static_cast<float>(painter.w), static_cast<float>(painter.h)};
  s.border = border;
  return s;
}

Sprite roundedRectSprite(const std::string& name, int radius) {
  radius = std::clamp(radius, 1, 256);
  // Radius 48 gives a 100 pixel image with half size 49, which leaves one clear pixel around the
  // shape for the soft edge.
  const int n = radius * 2 + 4;
  Painter p(n, n);
  const float half = n * 0.5f - 1.0f;
  p.layer([&](Vec2 q) { return sdRoundBox(q, {half, half}, static_cast<float>(radius)); }, Color::white());
  // The borders of 50 meet in the middle of that image, so the stretched centre samples a single
  // line of solid white.
  const float b = static_cast<float>(radius + 2);
  return make(name, p, {b, b, b, b});
}

Sprite pillSprite() {
  Painter p(132, 132);
  // A radius equal to the half size makes a disc; the borders of 66 split it into four quarters.
  p.layer([](Vec2 q) { return sdRoundBox(q, {65, 65}, 65); }, Color::white());
  return make("pill", p, {66, 66, 66, 66});
}

Sprite whiteSprite() {
  Painter p(4, 4);
  // A constant distance well inside gives full cover up to the image's edge, with no fade.
  p.layer([](Vec2) { return -10.0f; }, Color::white());
  return make("white", p);
}

Sprite circleSprite() {
  Painter p(128, 128);
  p.layer([](Vec2 q) { return sdCircle(q, 62); }, Color::white());
  return make("circle", p);
}

Sprite ringSprite() {
  Painter p(128, 128);
  // Taking the absolute distance turns a circle into a band: 7 pixels either side of radius 55, so
  // 48 to 62.
  p.layer([](Vec2 q) { return std::fabs(sdCircle(q, 55)) - 7; }, Color::white());
  return make("ring", p);
}

Sprite glowSprite() {
  Painter p(128, 128);
  // Written straight into the pixels, as this is a gradient and not a shape with an edge. Alpha
  // falls with the square: halfway out it is 0.25. The colour stays white even where alpha is
  // zero.
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const float r = length(p.at(x, y)) / 64.0f;
      float* d = &p.rgba[static_cast<std::size_t>((y * p.w + x) * 4)];
      const float a = std::pow(fmath::clamp01(1 - r), 2.0f);
      d[0] = d[1] = d[2] = 1;
      d[3] = a;
    }
  return make("glow", p);
}

Sprite coinSprite() {
  Painter p(128, 128);
  const Color rim = Color::hex(0xC7851A), face = Color::hex(0xFFC93C), light = Color::hex(0xFFE79A),
              emboss = Color::hex(0xE59F1E);
  // Later layers cover earlier ones, so the order matters: the face of radius 51 leaves 10 pixels
  // of this disc showing as the rim.
  p.layer([](Vec2 q) { return sdCircle(q, 61); }, rim);
  // The shade is 0.35 of the way to the light colour at the centre and rises towards the upper
  // left.
  p.layer([](Vec2 q) { return sdCircle(q, 51); },
          [&](Vec2 q) { return Color::lerp(face, light, fmath::clamp01((q.y - q.x) / 120.0f + 0.35f)); });
  p.layer([](Vec2 q) { return std::fabs(sdCircle(q, 43)) - 2.5f; }, emboss);
  p.layer([](Vec2 q) { return sdStar5(q - Vec2{0, -3}, 28, 0.45f); }, emboss);
  // A glint across the upper left.
  p.layer([](Vec2 q) { return sdCapsule(q, {-32, 18}, {-18, 34}, 4); }, Color{1, 1, 1, 0.8f});
  return make("coin", p);
}

Sprite heartSprite() {
  Painter p(128, 128);
  // The shape is measured at unit size and the result scaled back by 100, so the distance is in
  // pixels again and the edge fade keeps its width. The tip lands at y = -54.
  p.layer([](Vec2 q) { return sdHeartUnit((q + Vec2{0, 54}) / 100.0f) * 100.0f; }, Color::white());
  return make("heart", p);
}

Sprite starSprite() {
  Painter p(128, 128);
  // Subtracting 2 grows the star by two pixels and rounds its points.
  p.layer([](Vec2 q) { return sdStar5(q - Vec2{0, -4}, 60, 0.5f) - 2; }, Color::white());
  return make("star", p);
}

Sprite gearSprite() {
  Painter p(128, 128);
  p.layer(
      [](Vec2 q) {
        const float a = std::atan2(q.y, q.x);
        // A whole number of teeth makes the wave join up where the angle jumps from pi to -pi.
        const float teeth = 8;
        // A rounded square wave around the rim gives the teeth.
        const float wave = fmath::clamp(std::cos(a * teeth) * 3.0f, -1.0f, 1.0f);
        // The rim moves between radius 38 and 56.
        const float r = 47 + 9 * wave;
        // The radial difference is not a true distance on the sides of the teeth; scaling it by
        // 0.8 widens the fade there and elsewhere, to 1.25 pixels along a radius.
        return (length(q) - r) * 0.8f;
      },
      Color::white());
  // Comes after the body, because a cut affects only what is already painted.
  p.cut([](Vec2 q) { return sdCircle(q, 18); });
  return make("gear", p);
}

Sprite arrowSprite() {
  Painter p(128, 128);
  const std::vector<Vec2> shape{{-56, -14}, {6, -14}, {6, -40}, {58, 0}, {6, 40}, {6, 14}, {-56, 14}};
  // The offset of 3 rounds the corners and moves the tip from 58 to 61, still inside the half
  // width of 64.
  p.layer([&](Vec2 q) { return sdPolygon(q, shape) - 3; }, Color::white());
  return make("arrow", p);
}

Sprite checkSprite() {
  Painter p(128, 128);
  // Both strokes share an end point, so their round caps form a clean joint.
  p.layer([](Vec2 q) { return unite(sdCapsule(q, {-40, 2}, {-12, -28}, 11), sdCapsule(q, {-12, -28}, {42, 32}, 11)); },
          Color::white());
  return make("check", p);
}

Sprite crossSprite() {
  Painter p(128, 128);
  p.layer([](Vec2 q) { return unite(sdCapsule(q, {-38, -38}, {38, 38}, 11), sdCapsule(q, {-38, 38}, {38, -38}, 11)); },
          Color::white());
  return make("cross", p);
}

Sprite lockSprite() {
  Painter p(128, 128);
  const Color body = Color::hex(0xF2F2F2), hole = Color::hex(0x555B66);
  p.layer([](Vec2 q) {
    // The shackle: the upper half of a ring with straight legs.
    const Vec2 c{0, 14};
    float ring = std::fabs(length(q - c) - 24) - 7;
    // Below the ring's centre the shape becomes two bars, 17 to 31 pixels from the middle, cut off
    // at y = -20. The body reaches up to y = 10 and covers their ends.
    if (q.y < c.y) ring = std::max(std::fabs(std::fabs(q.x) - 24) - 7, -20 - q.y);  // legs end inside the body
    return ring;
  }, body);
  p.layer([](Vec2 q) { return sdRoundBox(q - Vec2{0, -24}, {44, 34}, 10); }, body);
  p.layer([](Vec2 q) { return unite(sdCircle(q - Vec2{0, -16}, 9), sdCapsule(q, {0, -18}, {0, -38}, 4.5f)); }, hole);
  return make("lock", p);
}

// A pointing hand: the index finger up, the other fingers folded over the palm. White with a dark
// outline so it reads over any background. `pressed` bends the finger down a little.
Sprite handSprite(const std::string& name, bool pressed) {
  Painter p(128, 128);
  const float tipY = pressed ? 36.0f : 52.0f;
  const float tilt = pressed ? 3.0f : 0.0f;
  // One shape serves both the outline and the fill, so the two stay aligned in either pose.
  auto shape = [=](Vec2 q) {
    float d = sdCapsule(q, {-6 + tilt, -6}, {-6 + tilt * 2, tipY}, 10);        // index finger
    d = unite(d, sdRoundBox(q - Vec2{8, -30}, {28, 26}, 12));               // palm
    d = unite(d, sdCapsule(q, {10, -6}, {12, 2}, 9));                        // middle finger
    d = unite(d, sdCapsule(q, {24, -10}, {26, -2}, 8.5f));                   // ring finger
    d = unite(d, sdCapsule(q, {36, -16}, {37, -8}, 7.5f));                   // little finger
    d = unite(d, sdCapsule(q, {-22, -34}, {-32, -14}, 8.5f));                 // thumb
    d = unite(d, sdRoundBox(q - Vec2{8, -56}, {22, 8}, 3));                  // wrist
    return d;
  };
  // The same shape grown by 4.5 pixels goes down first; the white one on top leaves that much
  // showing as the outline.
  p.layer([&](Vec2 q) { return shape(q) - 4.5f; }, Color::hex(0x2B2F3A));
  p.layer(shape, Color::white());
  // Fold lines between the curled fingers.
  p.layer([](Vec2 q) { return unite(sdCapsule(q, {3, -14}, {4, -4}, 1.2f), sdCapsule(q, {17, -16}, {18, -6}, 1.2f)); },
          Color::hex(0x9AA0AC));
  return make(name, p);
}

struct Registry {
  std::map<std::string, std::shared_ptr<const Sprite>> sprites;
};
// Created on first use, so it exists even when a sprite is requested during static initialisation.
Registry& registry() {
  static Registry r;
  return r;
}

std::shared_ptr<const Sprite> build(const std::string& name) {
  if (name == "white") return std::make_shared<Sprite>(whiteSprite());
  if (name == "rounded_rect") return std::make_shared<Sprite>(roundedRectSprite(name, 48));
  if (name.rfind("rounded_rect_", 0) == 0) {
    const std::string digits = name.substr(13);
    // Allowing at most three digits keeps stoi from failing or overflowing. The radius is clamped
    // later, so 999 gives a radius of 256 under its own name.
    if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return nullptr;
    return std::make_shared<Sprite>(roundedRectSprite(name, std::stoi(digits)));
  }
  if (name == "pill") return std::make_shared<Sprite>(pillSprite());
  if (name == "circle") return std::make_shared<Sprite>(circleSprite());
  if (name == "ring") return std::make_shared<Sprite>(ringSprite());
  if (name == "glow") return std::make_shared<Sprite>(glowSprite());
  if (name == "coin") return std::make_shared<Sprite>(coinSprite());
  if (name == "heart") return std::make_shared<Sprite>(heartSprite());
  if (name == "star") return std::make_shared<Sprite>(starSprite());
  if (name == "gear") return std::make_shared<Sprite>(gearSprite());
  if (name == "arrow") return std::make_shared<Sprite>(arrowSprite());
  if (name == "lock") return std::make_shared<Sprite>(lockSprite());
  if (name == "check") return std::make_shared<Sprite>(checkSprite());
  if (name == "cross") return std::make_shared<Sprite>(crossSprite());
  if (name == "hand") return std::make_shared<Sprite>(handSprite(name, false));
  if (name == "hand_pressed") return std::make_shared<Sprite>(handSprite(name, true));
  return nullptr;
}

}  // namespace

std::shared_ptr<const Sprite> SpriteLibrary::get(const std::string& name) {
  auto& sprites = registry().sprites;
  if (auto it = sprites.find(name); it != sprites.end()) return it->second;
  auto s = build(name);
  // A failed name is not stored, so it returns null now and can still be supplied through add.
  if (s) sprites[name] = s;
  return s;
}

std::shared_ptr<const Sprite> SpriteLibrary::roundedRect(int radiusPixels) {
  // Clamping before the name is made lets 300 and 256 share one sprite, and keeps a minus sign out
  // of the digits.
  return get("rounded_rect_" + std::to_string(std::clamp(radiusPixels, 1, 256)));
}

void SpriteLibrary::add(std::shared_ptr<const Sprite> sprite) {
  // Replaces an entry of the same name, built-ins included; holders of the old sprite keep it
  // alive.
  if (sprite) registry().sprites[sprite->name] = std::move(sprite);
}

std::vector<std::string> SpriteLibrary::builtInNames() {
  // Rounded rectangles with a radius in their name are made on demand and not listed.
  return {"white", "rounded_rect", "pill", "circle", "ring", "glow", "coin", "heart", "gear",
          "hand", "hand_pressed", "star", "arrow", "lock", "check", "cross"};
}

}  // namespace roadvex::platform
