/*
 * Writes and reads RGBA images through libpng's simplified interface. Both functions check sizes
 * first and turn libpng errors into a Failure, so a caller gets a complete image or an exception.
 */
#include "platform/render/png_image.hpp"

#include <png.h>

#include <cstring>

#include "platform/core/failure.hpp"

namespace roadvex::platform {

void writePng(const std::string& path, const RgbaImage& image) {
  // libpng reads width * height * 4 bytes without knowing the vector's size, so a mismatch has to
  // be caught here: 2 by 3 pixels need 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    throw Failure("Cannot write the PNG {0}: the image has no pixels or a wrong pixel count", path);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    // Copied out of the png structure before it is freed, for use in the exception.
    std::string message = png.message;
    png_image_free(&png);
    throw Failure("Cannot write the PNG {0}: {1}", path, message);
  }
}

RgbaImage readPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    std::string message = png.message;
    png_image_free(&png);
    throw Failure("Cannot read the PNG {0}: {1}", path, message);
  }
  // Set between the two read calls: libpng converts other colour types to 8-bit RGBA, and
  // PNG_IMAGE_SIZE below depends on this format.
  png.format = PNG_FORMAT_RGBA;
  // Refuse sizes that would not fit in memory before allocating.
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    png_image_free(&png);
    throw Failure("Cannot read the PNG {0}: unsupported size", path);
  }
  RgbaImage out;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
    std::string message = png.message;
    png_image_free(&png);
    throw Failure("Cannot read the PNG {0}: {1}", path, message);
  }
  return out;
}

}  // namespace roadvex::platform
