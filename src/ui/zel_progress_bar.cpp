/*
 * Turns a current value and a maximum into a fill share and a label text. Init and Setup both lead
 * to Draw, either at once or on each step of a tween.
 */
#include "ui/zel_progress_bar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/math.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void ZelProgressBar::Init(float current, float max, float min) {
  maxValue = max;
  minValue = min;
  // Runs after the limits are stored, because Draw divides by the new maximum.
  Setup(current, false);
}

void ZelProgressBar::Setup(float newValue, bool animate) {
  if (!animate) {
    if (animation.isPlaying()) animation.stop();
    currentValue = newValue;
    Draw();
    return;
  }
  // Two tweens at once would both write currentValue; the new one starts from wherever the old one
  // stopped.
  if (animation.isPlaying()) animation.stop();
  Ref<ZelProgressBar> self(this);
  animation = Tweens::value(currentValue, newValue, animationDuration, [self](float v) {
    if (ZelProgressBar* bar = self.get()) {
      bar->currentValue = v;
      bar->Draw();
    }
  });
  animation.setEase(ease).setTarget(&object());
}

void ZelProgressBar::onDestroy() {
  if (animation.isPlaying()) animation.stop();
}

void ZelProgressBar::Draw() {
  float value = 1;
  // A maximum of zero or less skips the division and shows a full bar. The inner min keeps the
  // lower bound from exceeding the upper one, which std::clamp requires.
  if (maxValue > 0) value = std::clamp(currentValue / maxValue, std::min(minValue, maxValue), maxValue);
  sliderValue_ = fmath::clamp01(value);
  if (Image* f = fill.get()) f->setFillAmount(sliderValue_);
  if (TextLabel* l = label.get()) l->setText(FormatNumber(currentValue, numberFormat) + " / " + FormatNumber(maxValue, numberFormat));
}

std::string ZelProgressBar::FormatNumber(float value, const std::string& format) {
  int decimals = 0;
  const auto dot = format.find('.');
  if (dot != std::string::npos)
    for (std::size_t i = dot + 1; i < format.size() && format[i] == '0'; ++i) ++decimals;
  char buffer[64];
  // Halves round away from zero, as number formats of this kind do.
  const double scale = std::pow(10.0, decimals);
  // Rounding before printing matters for exact halves: 2.25 with "0.0" becomes 2.3, where printf
  // alone may give 2.2.
  const double v = std::round(static_cast<double>(value) * scale) / scale;
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  std::string text = buffer;
  // No "-0" for values that round to zero.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace Kelvaro::Roadvex
