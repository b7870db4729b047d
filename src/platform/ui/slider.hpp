#pragma once
// A value between a minimum and a maximum shown by stretching a fill rectangle (and moving an
// optional handle) across the slider; when interactable, pressing or dragging sets the value.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/ui/pointer.hpp"
#include "platform/ui/ui_rect.hpp"

namespace roadvex::platform {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Component, public PointerHandler {
 public:
  Ref<UiRect> fillRect;
  Ref<UiRect> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  bool interactable = false;
  bool wholeNumbers = false;
  Event<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  // 0..1 between the minimum and the maximum.
  float normalizedValue() const;
  void setRange(float min, float max);
  // Clamps into the range; raises onValueChanged when the value changes.
  void setValue(float v);
  void setValueWithoutNotify(float v);

  void onPointerDown(const PointerData& d) override;
  void onDrag(const PointerData& d) override;

 protected:
  void onEnable() override { refresh(); }

 private:
  float clampValue(float v) const;
  void setFromScreen(Vec2 screen);
  void refresh();
  float min_ = 0, max_ = 1, value_ = 0;
};

}  // namespace roadvex::platform
