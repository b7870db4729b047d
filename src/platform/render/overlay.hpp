#pragma once
// Drawing after the 3D scene, on top of it (the interface). The render system calls every
// registered pass once per rendered frame, in registration order, with the GL context current,
// depth testing off and alpha blending on. Nothing is called in headless runs.
namespace roadvex::platform {

class OverlayPass {
 public:
  virtual ~OverlayPass() = default;
  virtual void drawOverlay(int framebufferWidth, int framebufferHeight) = 0;
};

void registerOverlayPass(OverlayPass* pass);
void unregisterOverlayPass(OverlayPass* pass);

}  // namespace roadvex::platform
