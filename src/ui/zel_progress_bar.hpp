#pragma once
// A bar with an optional "current / max" label; values can be animated with a tween.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/tween.hpp"

namespace Kelvaro::Roadvex {

class ZelProgressBar : public roadvex::platform::Component {
 public:
  roadvex::platform::Ref<roadvex::platform::TextLabel> label;
  // The slider: a filled image whose fill amount is the slider value (0..1).
  roadvex::platform::Ref<roadvex::platform::Image> fill;
  float animationDuration = 0.3f;  // 0..3
  roadvex::platform::EaseFunction ease = roadvex::platform::Ease::outCubic;
  std::string numberFormat = "0";
  float maxValue = 1;
  float minValue = 0;
  float currentValue = 0;
  roadvex::platform::TweenHandle animation;

  void Init(float current, float max, float min);
  void Setup(float newValue, bool animate);
  float CurrentValue() const { return currentValue; }
  void setCurrentValue(float v) { Setup(v, true); }

  // The value the slider shows (0..1), also without a fill image.
  float SliderValue() const { return sliderValue_; }
  // `value` written with a format of zeros and an optional decimal point ("0", "0.0", "0.00").
  static std::string FormatNumber(float value, const std::string& format);

 protected:
  void onDestroy() override;

 private:
  void Draw();
  float sliderValue_ = 0;
};

}  // namespace Kelvaro::Roadvex
