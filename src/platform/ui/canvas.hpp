#pragma once
// The root of a widget tree, and groups that fade or block a subtree.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/ui_rect.hpp"

namespace roadvex::platform {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// How a canvas that scales with the screen meets a screen of another shape than its reference:
// blend the width and height ratios (matchWidthOrHeight), or Expand: take the smaller ratio, so the
// whole reference area stays inside the screen and the canvas grows along the screen's longer side.
enum class CanvasScreenMatch { MatchWidthOrHeight, Expand };

// A canvas on a root object covers the screen. Its rectangle is the screen divided by the scale
// factor, so widgets are authored in reference-resolution units. A canvas nested inside another is
// a plain rectangle, unless overrideSorting makes it a drawing layer with its own sort order.
class Canvas : public Component {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  // 0 matches the width, 1 the height; in between blends the two logarithmically.
  float matchWidthOrHeight = 0;
  CanvasScreenMatch screenMatch = CanvasScreenMatch::MatchWidthOrHeight;
  float constantScaleFactor = 1;
  // Higher sort orders draw on top and receive the pointer first.
  int sortOrder = 0;
  bool overrideSorting = false;

  Canvas();
  ~Canvas() override;

  // Live canvases of an engine, oldest first (kept as canvases are enabled and disabled, so the
  // interface does not search every object every frame).
  static std::vector<Canvas*> live(const Engine& engine);
  // The same into a caller's buffer (cleared first).
  static void live(const Engine& engine, std::vector<Canvas*>& out);

  static float scaleFactorFor(Vec2 screen, Vec2 reference, float match,
                              CanvasScreenMatch mode = CanvasScreenMatch::MatchWidthOrHeight);
  float scaleFactor() const;
  bool isRootCanvas() const;
  // The nearest canvas that defines a drawing layer (a root, or a nested one overriding sorting).
  Canvas* layerCanvas();
  UiRect& rectTransform();
  // Fits a root canvas to a screen of this size in pixels (the UI system does this every frame).
  void applyScreen(Vec2 screenPixels);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  unsigned long sequence_;
};

// Alpha, interactability and pointer blocking over a subtree; nested groups multiply unless a group
// ignores its parents.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined values that apply to an object.
  static float alphaFor(const SceneObject& object);
  static bool interactableFor(const SceneObject& object);
  static bool blocksRaycastsFor(const SceneObject& object);
};

}  // namespace roadvex::platform
