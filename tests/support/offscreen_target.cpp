/*
 * Gives render tests a place to draw without showing a window: a hidden window is opened for
 * OpenGL, and a framebuffer backed by one RGBA8 renderbuffer takes the pixels. An OpenGL context
 * has to be current from the target's construction to its destruction. clear() leaves the
 * framebuffer bound, so drawing that follows lands there, and read() copies the pixels out top row
 * first.
 */
#include "support/offscreen_target.hpp"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace roadvex::testing {

// A failure to open prints its reason and returns null, which the caller has to check for.
std::unique_ptr<platform::Window> openHiddenWindow(const std::string& title, int width, int height) {
  try {
    platform::WindowOptions options;
    options.title = title;
    options.width = width;
    options.height = height;
    options.resizable = false;
    options.hidden = true;
    return std::make_unique<platform::Window>(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return nullptr;
  }
}

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
}

OffscreenTarget::~OffscreenTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &colour_);
}

void OffscreenTarget::clear(const platform::Color& color) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glClearColor(color.r, color.g, color.b, color.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

platform::RgbaImage OffscreenTarget::read() const {
  // Four bytes a pixel keep each row a multiple of 4, which fits OpenGL's default pack alignment,
  // so the rows carry no padding.
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> glRows(row * static_cast<std::size_t>(height_));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, glRows.data());
  platform::RgbaImage img;
  img.width = width_;
  img.height = height_;
  img.pixels.resize(glRows.size());
  // GL rows run bottom to top.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&img.pixels[static_cast<std::size_t>(y) * row],
                &glRows[static_cast<std::size_t>(height_ - 1 - y) * row], row);
  // Alpha is forced to opaque, so the image shows colour alone, whatever alpha the drawing left.
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

}  // namespace roadvex::testing
