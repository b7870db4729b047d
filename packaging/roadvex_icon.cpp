// Draws the game's icon (a road running to the horizon under a sunset sky, with the player's car
// ramming the enemy's) at the sizes given on the command line, as PNG files:
//   roadvex-icon OUTPUT_FOLDER SIZE...   writes OUTPUT_FOLDER/SIZExSIZE/roadvex.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/math.hpp"
#include "platform/render/png_image.hpp"

namespace {
using roadvex::platform::Color;

// Turns a signed distance d, negative inside a shape, into coverage with a ramp one edge wide:
// -edge/2 or less gives 1, zero gives 0.5, edge/2 or more gives 0.
float smooth(float edge, float d) { return std::clamp(0.5f - d / edge, 0.0f, 1.0f); }

// Signed distance to a rounded box. The half sizes hw and hh include the corner radius r, so r
// must not exceed either. At the tile's centre qx and qy are both -0.47 + 0.2 = -0.27, and the
// result is -0.27 - 0.2 = -0.47.
float roundBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
  const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

Color over(Color base, Color top, float cover) {
  cover *= top.a;
  return {base.r + (top.r - base.r) * cover, base.g + (top.g - base.g) * cover, base.b + (top.b - base.b) * cover,
          base.a + (1 - base.a) * cover};
}

// The picture in unit coordinates (0..1, y down); `px` is one pixel in those units.
Color shade(float x, float y, float px) {
  Color c{0, 0, 0, 0};
  const float tile = roundBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.2f);
  const float inTile = smooth(px, tile);
  if (inTile <= 0) return c;
  const float horizon = 0.52f;
  Color sky = Color::lerp(Color::hex(0x3B3F8C), Color::hex(0xF6A15B), std::clamp(y / horizon, 0.0f, 1.0f));
  c = over(c, sky, inTile);
  // The disc reaches down to y = 0.46 + 0.16 = 0.62, below the horizon at 0.52. The ground painted
  // later hides that part, so the disc has to come first.
  c = over(c, Color::hex(0xFFE08A), smooth(px, std::hypot(x - 0.5f, y - 0.46f) - 0.16f) * inTile);
  if (y > horizon) {
    const float depth = (y - horizon) / (1 - horizon);
    c = over(c, Color::hex(0xD98A55), inTile);
    const float half = 0.04f + 0.42f * depth;
    c = over(c, Color::hex(0x3A3F4B), smooth(px, std::fabs(x - 0.5f) - half) * inTile);
    // Six dash periods fit between the horizon and y = 1, each 0.08 tall with the upper half
    // painted: y = 0.54 leaves a remainder of 0.25, a dash, and y = 0.58 leaves 0.75, a gap.
    const float dash = std::fmod(depth * 6.0f, 1.0f) < 0.5f ? 1.0f : 0.0f;
    c = over(c, Color::hex(0xFFFFFF), dash * smooth(px, std::fabs(x - 0.5f) - (0.006f + 0.02f * depth)) * inTile);
  }
  // Enemy ahead (red), player behind (blue), with a spark where they meet.
  c = over(c, Color::hex(0xE84855), smooth(px, roundBox(x, y, 0.5f, 0.63f, 0.11f, 0.06f, 0.03f)) * inTile);
  c = over(c, Color::hex(0x2E86DE), smooth(px, roundBox(x, y, 0.5f, 0.8f, 0.16f, 0.09f, 0.04f)) * inTile);
  c = over(c, Color::hex(0xBFE3F5), smooth(px, roundBox(x, y, 0.5f, 0.76f, 0.1f, 0.03f, 0.015f)) * inTile);
  const float ang = std::atan2(y - 0.7f, x - 0.5f);
  // The cosine gives five points, with the radius swinging between 0.025 and 0.075. The centre
  // lies between the red box, which ends at y = 0.69, and the blue one, which starts at 0.71.
  const float star = std::hypot(x - 0.5f, y - 0.7f) - (0.05f + 0.025f * std::cos(ang * 5));
  c = over(c, Color::hex(0xFFC93C), smooth(px, star) * inTile);
  return c;
}

roadvex::platform::RgbaImage draw(int size) {
  roadvex::platform::RgbaImage image;
  image.width = image.height = size;
  image.pixels.resize(static_cast<std::size_t>(size * size * 4));
  const float px = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples are taken at pixel centres, so at size 8 they run from 0.0625 to 0.9375.
      const Color c = shade((static_cast<float>(x) + 0.5f) * px, (static_cast<float>(y) + 0.5f) * px, px);
      const std::size_t i = static_cast<std::size_t>((y * size + x) * 4);
      const float channels[4] = {c.r, c.g, c.b, c.a};
      for (int k = 0; k < 4; ++k)
        image.pixels[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround(std::clamp(channels[k], 0.0f, 1.0f) * 255));
    }
  return image;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: roadvex-icon OUTPUT_FOLDER SIZE...\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  try {
    for (int i = 2; i < argc; ++i) {
      const int size = std::stoi(argv[i]);
      // Text that std::stoi cannot convert also throws and ends in the handler below; sizes
      // already written stay on disk.
      if (size < 8 || size > 1024) throw std::invalid_argument(std::string("size out of range: ") + argv[i]);
      const std::filesystem::path folder = out / (std::to_string(size) + "x" + std::to_string(size));
      std::filesystem::create_directories(folder);
      roadvex::platform::writePng((folder / "roadvex.png").string(), draw(size));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "roadvex-icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
