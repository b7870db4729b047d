#pragma once
// A colour target of the current GL context, for the visual check programs that draw the interface
// overlay and read the picture back.
#include <memory>
#include <string>

#include "platform/core/math.hpp"
#include "platform/render/png_image.hpp"
#include "platform/render/window.hpp"

namespace roadvex::testing {

// A hidden, fixed-size window with a GL 3.3 core context; null (and the reason on standard error)
// when none can be had.
std::unique_ptr<platform::Window> openHiddenWindow(const std::string& title, int width, int height);

class OffscreenTarget {
 public:
  // Creates and binds a width × height RGBA target; a GL 3.3 context must be current.
  OffscreenTarget(int width, int height);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  void clear(const platform::Color& color);
  // The picture, rows top to bottom, fully opaque.
  platform::RgbaImage read() const;

 private:
  int width_, height_;
  unsigned fbo_ = 0, colour_ = 0;
};

}  // namespace roadvex::testing
