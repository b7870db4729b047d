#pragma once
// The set-up shared by the tests that draw with the real renderer into a window on the X server
// that their CTest entry starts (xvfb-run): one window per suite, a fresh render system per test,
// and helpers to take and read screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/png_image.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"

namespace roadvex::testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Where to keep a copy of a screenshot for a look by eye: <build>/render-shots/<name>.
std::filesystem::path shotPath(const std::string& name);

// Pixel under a screen point (origin bottom-left), clamped to the image.
Rgb pixelAt(const platform::RgbaImage& img, platform::Vec3 screen);

class RenderWindowFixture : public ::testing::Test {
 protected:
  // Call from SetUpTestSuite.
  static void openWindow(const platform::WindowOptions& options);
  // A window of a fixed size, not resizable.
  static void openWindow(const std::string& title, int width, int height);
  static void TearDownTestSuite();

  // Render settings back to their defaults, high quality, and a render system on the window.
  void SetUp() override;
  void TearDown() override;

  // The main camera at `position` looking at `lookAt`.
  platform::Camera* addCamera(platform::Vec3 position, platform::Vec3 lookAt);
  platform::Camera* addCamera(platform::Vec3 position, platform::Vec3 lookAt, float fieldOfView);
  // Runs one frame and reads it back.
  platform::RgbaImage frame();

  static platform::Window* window_;
  platform::Engine engine_;
  std::unique_ptr<platform::RenderSystem> renderer_;
};

}  // namespace roadvex::testing
