/*
 * Gives each test a fresh renderer on a window shared by its suite, and turns frames into images
 * whose pixels can be checked. The suite opens the window once; SetUp and TearDown then build and
 * take down a render system around each test, and frame() hands back the picture that pixelAt
 * reads.
 */
#include "support/render_window_fixture.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/core/scene_object.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_settings.hpp"

namespace roadvex::testing {

// Falls back to the working directory when ROADVEX_BUILD_DIR is unset, and creates the folder so
// that the caller can write to the path at once.
std::filesystem::path shotPath(const std::string& name) {
  const char* build = std::getenv("ROADVEX_BUILD_DIR");
  std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "render-shots";
  std::filesystem::create_directories(dir);
  return dir / name;
}

Rgb pixelAt(const platform::RgbaImage& img, platform::Vec3 screen) {
  int x = std::clamp(static_cast<int>(screen.x), 0, img.width - 1);
  // Image rows run downwards and screen y upwards: in a 100-row image, y = 0 reads row 99 and y =
  // 100 gives -1, clamped to row 0.
  int y = std::clamp(img.height - 1 - static_cast<int>(screen.y), 0, img.height - 1);
  auto p = img.at(x, y);
  return {p.r, p.g, p.b};
}

platform::Window* RenderWindowFixture::window_ = nullptr;

void RenderWindowFixture::openWindow(const platform::WindowOptions& options) { window_ = new platform::Window(options); }

void RenderWindowFixture::openWindow(const std::string& title, int width, int height) {
  platform::WindowOptions o;
  o.title = title;
  o.width = width;
  o.height = height;
  o.resizable = false;
  openWindow(o);
}

void RenderWindowFixture::TearDownTestSuite() {
  delete window_;
  // The pointer is static, so a stale value would outlive this suite.
  window_ = nullptr;
}

void RenderWindowFixture::SetUp() {
  // Settings and quality level are shared by the whole process, so both are put back before the
  // renderer is made.
  platform::RenderSettings::reset();
  platform::QualitySettings::setLevel(platform::QualitySettings::kHigh);
  renderer_ = std::make_unique<platform::RenderSystem>(window_);
  engine_.addSystem(renderer_.get());
}

void RenderWindowFixture::TearDown() {
  // The engine was given a bare pointer, so it must let go of the renderer before reset() destroys
  // it.
  engine_.removeSystem(renderer_.get());
  engine_.shutdown();
  renderer_.reset();
}

platform::Camera* RenderWindowFixture::addCamera(platform::Vec3 position, platform::Vec3 lookAt) {
  platform::SceneObject* o = engine_.createObject("Main Camera");
  o->setTag("MainCamera");
  o->transform().setPosition(position);
  o->transform().lookAt(lookAt);
  return o->addComponent<platform::Camera>();
}

platform::Camera* RenderWindowFixture::addCamera(platform::Vec3 position, platform::Vec3 lookAt, float fieldOfView) {
  platform::Camera* c = addCamera(position, lookAt);
  c->fieldOfView = fieldOfView;
  return c;
}

platform::RgbaImage RenderWindowFixture::frame() {
  engine_.runFrame(1.0f / 60.0f);
  return renderer_->captureFrame();
}

}  // namespace roadvex::testing
