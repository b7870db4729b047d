#pragma once
// Draws the interface of an engine on top of the 3D scene: an overlay pass that lays the widgets
// out, builds their mesh, batches it over the sprite atlas and draws it with two small GL 3.3
// programs (sprites, distance-field text) from one vertex buffer. Create it only where a GL
// context exists; install() registers it with the render system.
#include <memory>

#include "platform/core/engine.hpp"
#include "platform/render/overlay.hpp"
#include "platform/render/shader_program.hpp"
#include "platform/ui/ui_atlas.hpp"
#include "platform/ui/ui_batcher.hpp"
#include "platform/ui/ui_mesh.hpp"

namespace roadvex::platform {

class UiRenderer : public OverlayPass {
 public:
  explicit UiRenderer(Engine& engine) : engine_(engine) {}
  ~UiRenderer() override;
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Registers with / removes from the render system's overlay passes.
  void install();
  void uninstall();

  void drawOverlay(int framebufferWidth, int framebufferHeight) override;
  // Draws a mesh built elsewhere (screen pixels of a screen this size).
  void draw(const UiMesh& mesh, Vec2 screenSize, int framebufferWidth, int framebufferHeight);
  // Releases the GL objects (call with the context current, before it goes).
  void releaseGl();

 private:
  bool ensureProgram();
  unsigned upload(UiTexture& texture);

  Engine& engine_;
  UiMesh mesh_, batched_;
  UiAtlas atlas_;
  UiBatcher batcher_;
  bool installed_ = false;
  // One program per shade: [0] sprites, [1] distance-field text.
  struct Program {
    std::unique_ptr<ShaderProgram> program;
    int uScreen = -1, uTexture = -1, uBias = -1;
  };
  Program programs_[2];
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  bool failed_ = false;
};

}  // namespace roadvex::platform
