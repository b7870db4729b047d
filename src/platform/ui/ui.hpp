#pragma once
// The interface as a whole: building widget trees, laying them out (headless too), finding buttons
// for scripts, and the system that runs input dispatch, tweens and layout every frame.
//
// A widget tree hangs under a scene object with a Canvas; every widget object carries a UiRect.
// Draw order: canvases by sort order, then depth first through the hierarchy (later siblings on
// top). Drawing itself is UiRenderer's job (ui_renderer.hpp), which needs a GL context.
//
// Wiring a run: engine.addSystem(&uiSystem) (it also advances Input and the tweens, so InputSystem
// and TweenSystem are optional beside it); with a window, UiRenderer renderer(engine);
// renderer.install(). The application feeds Input with window pixels (SDL mouse, touch, key and
// text events) before each runFrame; a script clicks a button at Ui::findClickablePoint(name).
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_mesh.hpp"

namespace roadvex::platform {

class Ui {
 public:
  // A root object with a Canvas fitted to the screen.
  static Canvas* createCanvas(Engine& engine, const std::string& name, Vec2 referenceResolution = {1080, 1920},
                              float matchWidthOrHeight = 0, int sortOrder = 0);
  // A child object with a UiRect.
  static UiRect* createWidget(const std::string& name, Transform& parent);
  static Image* createImage(const std::string& name, Transform& parent, const std::string& sprite = "white",
                            Color color = Color::white());
  static TextLabel* createLabel(const std::string& name, Transform& parent, const std::string& text,
                                float fontSize = 40, Color color = Color::white());
  // A rounded button with a label child named name + "Label" stretched over it.
  static Button* createButton(const std::string& name, Transform& parent, const std::string& label,
                              Color color = Color::hex(0x3BB273), const std::string& sprite = "rounded_rect");

  // Fits root canvases to Device::screenSize() and places every active widget.
  static void updateLayout(Engine& engine);
  // Places one subtree now (after changing it, when its sizes are needed before the next frame).
  static void rebuildLayout(UiRect& rect);
  // Active, enabled graphics in draw order (bottom first).
  static std::vector<Graphic*> drawOrder(Engine& engine);
  // The same into a caller's buffer (cleared first).
  static void drawOrder(Engine& engine, std::vector<Graphic*>& out);
  static void buildMesh(Engine& engine, UiMesh& mesh);

  // The centre of the named active, interactable button in WINDOW pixels (origin top-left); when
  // several share the name, one that is not covered at its centre is preferred.
  static std::optional<Vec2> findClickablePoint(Engine& engine, const std::string& name);
  static std::optional<Vec2> findClickablePoint(const std::string& name);
  static bool isPointerOverUi();
};

// Every frame, first thing: input edges, tweens, layout, pointer dispatch.
class UiSystem : public EngineSystem {
 public:
  explicit UiSystem(Engine& engine) : engine_(engine) {}
  void onFrameStart() override;
  void onLateUpdate() override;
  void onSceneLoaded(int buildIndex) override;

 private:
  Engine& engine_;
};

}  // namespace roadvex::platform
