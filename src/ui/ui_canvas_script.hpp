#pragma once
// The registered root canvas of the interface, and the top margin for very tall displays.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

class UICanvasScript : public roadvex::platform::Component {
 public:
  static UICanvasScript* instance() { return _instance.get(); }
  roadvex::platform::Ref<roadvex::platform::UiRect> canvasTransform;

 protected:
  void onCreate() override;
  void onDestroy() override;

 private:
  static inline roadvex::platform::Ref<UICanvasScript> _instance;
};

// Keeps a band of TopMargin units free at the top of a panel stretched over its parent when the
// display is at least twice as tall as wide.
class SafeZone : public roadvex::platform::Component {
 public:
  static SafeZone* Instance() { return _instance.get(); }
  static constexpr float TopMargin = 29;
  static constexpr float BottomMargin = 0;
  float aspect = 0;
  roadvex::platform::Ref<roadvex::platform::Camera> cam;

  void UpdatePanel();
  // Width over height of the main camera, or of the screen when there is no camera.
  float CurrentAspect() const;

 protected:
  void onCreate() override;
  void onEnable() override { UpdatePanel(); }
  void onStart() override { UpdatePanel(); }
  void onDestroy() override;

 private:
  static inline roadvex::platform::Ref<SafeZone> _instance;
};

}  // namespace Kelvaro::Roadvex
