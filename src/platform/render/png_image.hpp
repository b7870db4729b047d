#pragma once
// PNG files of RGBA pixels (rows top to bottom).
#include <cstdint>
#include <string>
#include <vector>

namespace roadvex::platform {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
  struct Pixel {
    std::uint8_t r, g, b, a;
  };
  Pixel at(int x, int y) const {
    auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }
};

// Throws Failure naming the path on any error (unwritable path, wrong pixel count).
void writePng(const std::string& path, const RgbaImage& image);
// Throws Failure naming the path for a missing, truncated or corrupt file.
RgbaImage readPng(const std::string& path);

}  // namespace roadvex::platform
