/*
 * Paints a small RGBA landscape for each theme pixel by pixel and puts a warm and a cold version
 * into the sprite library. RegisterThemePictures looks each theme up in a cache that lives as long
 * as the program, and calls DrawThemePicture only when the path or a colour used in the drawing
 * differs. Cached sprites are added to the library again on every call.
 */
#include "presentation/theme_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
constexpr Color kSnow{0.9f, 0.95f, 1.0f, 1};
constexpr Color kIce{0.62f, 0.78f, 0.95f, 1};
}  // namespace

// Both sizes must be positive, as they are used as divisors. Rows are written from the bottom of
// the picture upward, four bytes per pixel.
std::shared_ptr<Sprite> DrawThemePicture(const Theme& theme, bool cold, int width, int height) {
  auto texture = std::make_shared<UiTexture>();
  texture->width = width;
  texture->height = height;
  texture->channels = 4;
  texture->pixels.resize(static_cast<std::size_t>(width * height * 4));
  const float horizon = 0.55f;
  const Color ground = cold ? Color::lerp(theme.sandColor, kSnow, 0.6f) : theme.sandColor;
  const Color dune = cold ? kIce : Color::lerp(theme.sandColor, theme.frameColor, 0.35f);
  // At the default width of 192 the frame is 4 pixels wide; narrow pictures still get 2.
  const int border = std::max(2, width / 40);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The added half samples the middle of the pixel, so u and v stay strictly between 0 and 1.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);  // 0 at the bottom
      Color c;
      if (x < border || y < border || x >= width - border || y >= height - border) {
        c = theme.frameColor;
      } else if (v > horizon) {
        // The blend runs from 0 at the horizon to 1 at the top: v = 0.775 gives 0.225 / 0.45 =
        // 0.5.
        c = Color::lerp(theme.backgroundColor2, theme.backgroundColor1, (v - horizon) / (1 - horizon));
        // Scaling dv by height / width measures both axes in picture widths, which keeps the sun
        // round. Its radius is the root of 0.006, about 0.077 widths or 15 pixels at 192.
        const float du = u - 0.74f, dv = (v - 0.8f) * static_cast<float>(height) / static_cast<float>(width);
        if (du * du + dv * dv < 0.006f) c = theme.lightColor;
      } else {
        // The crest swings between 0.44 and 0.54, so it stays below the horizon at 0.55 and a
        // strip of dune colour remains above it.
        const float hill = horizon - 0.06f + 0.05f * std::sin(u * 9.0f + (cold ? 1.5f : 0.0f));
        c = v > hill ? dune : ground;
        // The path winds from the bottom toward the horizon, narrowing with distance.
        const float depth = v / horizon;
        const float centre = 0.5f + 0.12f * std::sin(depth * 5.0f);
        // The half width shrinks from 0.17 at the bottom edge to 0.01 at the horizon.
        const float half = 0.16f * (1 - depth) + 0.01f;
        if (std::fabs(u - centre) < half && v < hill) c = theme.pathColor;
      }
      // Snow specks follow a fixed pattern instead of random numbers, so redrawing gives the same
      // picture.
      if (cold && ((x * 7 + y * 13) % 97) == 0 && v > horizon) c = Color::white();
      const std::size_t i = static_cast<std::size_t>((y * width + x) * 4);
      // Clamping first keeps the rounded value within 0 to 255, so the narrowing cast can't wrap.
      texture->pixels[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
      texture->pixels[i + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
      texture->pixels[i + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
      texture->pixels[i + 3] = 255;
    }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = theme.path + (cold ? "_cold" : "_warm");
  sprite->texture = texture;
  sprite->size = {static_cast<float>(width), static_cast<float>(height)};
  return sprite;
}

namespace {
// What a theme's picture is drawn from.
bool samePicture(const Theme& a, const Theme& b) {
  // This must compare every theme field that DrawThemePicture reads. A field used there but left
  // out here would let an outdated picture be reused after it changes.
  return a.path == b.path && a.sandColor == b.sandColor && a.frameColor == b.frameColor &&
         a.backgroundColor1 == b.backgroundColor1 && a.backgroundColor2 == b.backgroundColor2 &&
         a.lightColor == b.lightColor && a.pathColor == b.pathColor;
}

// Every scene's colour manager registers the pictures again: the ones drawn last time from the
// same colours are registered as they are rather than drawn anew.
struct DrawnPictures {
  Theme theme;
  std::shared_ptr<Sprite> warm, cold;
};
std::vector<DrawnPictures>& drawnPictures() {
  static std::vector<DrawnPictures> drawn;
  return drawn;
}
}  // namespace

void RegisterThemePictures(const ThemePack& pack) {
  auto& drawn = drawnPictures();
  for (const Theme& theme : pack.themeList) {
    if (theme.path.empty()) continue;
    auto it = std::find_if(drawn.begin(), drawn.end(), [&](const DrawnPictures& d) { return samePicture(d.theme, theme); });
    if (it == drawn.end()) {
      // Entries with this path but other colours are dropped first, so changed colours replace the
      // old pair instead of piling up.
      std::erase_if(drawn, [&](const DrawnPictures& d) { return d.theme.path == theme.path; });
      drawn.push_back({theme, DrawThemePicture(theme, false), DrawThemePicture(theme, true)});
      // The erase and the push may both invalidate the iterator, so it is taken afresh.
      it = std::prev(drawn.end());
    }
    SpriteLibrary::add(it->warm);
    SpriteLibrary::add(it->cold);
  }
}

}  // namespace Kelvaro::Roadvex
