#pragma once
// Draws the scene seen by the main camera, then the overlay passes, then presents the frame.
//
// Add it to the engine with a Window to draw; without one (headless runs) it draws nothing and the
// render components only keep their data. GL resources are made on the first rendered frame and
// released by the destructor, so destroy the render system before its window.
//
// The look: smooth-shaded meshes lit by the main directional light and the ambient colour, with a
// soft specular term, up to four point or spot lights, fog that fades into a sky gradient, and a
// shadow map of the main directional light on the High quality level.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/render/png_image.hpp"

namespace roadvex::platform {

class Window;

struct RenderStats {
  int drawCalls = 0;
  std::size_t triangles = 0;
  // Triangles drawn into the shadow map.
  std::size_t shadowTriangles = 0;
  int meshesDrawn = 0;
  int meshesCulled = 0;
  bool shadowsDrawn = false;
  // Meshes uploaded to the GPU this frame (new meshes and meshes marked changed).
  int meshUploads = 0;
};

class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(Window* window = nullptr);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void onRender() override;
  // Draws one frame and presents it (what onRender does); nothing without a window.
  void renderFrame();
  // Shows a frame drawn with presentsLate and not yet shown; nothing when there is none.
  void presentPendingFrame();

  bool hasWindow() const { return window_ != nullptr; }
  bool hasFrame() const;
  // The last rendered frame, scene and overlays, rows top to bottom. When frames are not kept (see
  // keepsFrames), the scene as it stands is drawn again off-screen, overlay passes included: the
  // same picture when nothing changed since the frame. Throws Failure without a window or before
  // the first frame.
  RgbaImage captureFrame();
  // captureFrame written as a PNG file.
  void saveScreenshot(const std::string& path);

  const RenderStats& lastFrameStats() const { return stats_; }
  // GL errors seen at the end of frames so far (each is logged once per frame).
  int glErrorCount() const { return glErrors_; }

  // Shadow map resolution and how far from the camera shadows reach.
  int shadowMapSize = 1024;
  float shadowDistance = 70.0f;
  // Multisample antialiasing on the High quality level (0 or 1: off). Off by default: 4 samples
  // nearly double the frame time on the software rasteriser.
  int antialiasingSamples = 0;
  // Frames are drawn off-screen and copied to the window, so that captureFrame reads the very
  // frame shown. Off, they go straight into the window (antialiased ones excepted), which spares
  // the copy: about a fifth of a Low frame's work on a software rasteriser.
  bool keepsFrames = true;
  // The finished frame is handed to the rasteriser (a flush) and shown only when the next frame's
  // drawing begins or presentPendingFrame is called, so that a software rasteriser's threads fill
  // it while the game updates the next frame instead of idling through the update.
  bool presentsLate = false;

 private:
  struct Gpu;
  // The scene and the overlay passes into `framebuffer` (0: the window) of w x h pixels.
  void drawFrame(unsigned framebuffer, int w, int h);
  Window* window_;
  std::unique_ptr<Gpu> gpu_;
  RenderStats stats_;
  // Sums over the frames drawn, for the summary logged at destruction.
  long framesDrawn_ = 0;
  double drawCallsSum_ = 0, trianglesSum_ = 0, shadowTrianglesSum_ = 0, uploadsSum_ = 0;
  int glErrors_ = 0;
  bool framePending_ = false;
};

}  // namespace roadvex::platform
