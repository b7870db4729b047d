#pragma once
// The level countdown: 60 seconds in steps of 0.1, shown as "00.0"; running out fails the level.
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/event.hpp"
#include "platform/ui/text_label.hpp"

namespace Kelvaro::Roadvex {

class TimerWidget : public roadvex::platform::Component {
 public:
  // Whole seconds left (rounded up), raised by StopTimer.
  static inline roadvex::platform::Event<std::int32_t> OnTimeLeft;
  // Seconds left whenever a running countdown ends: stopped (the value of `timer`) or run out (0).
  static inline roadvex::platform::Event<float> OnCountdownEnded;

  roadvex::platform::Ref<roadvex::platform::TextLabel> timerLabel;
  float updateTimerInterval = 0.1f;
  float timer = 0;

  void StartTimer();
  void StopTimer();
  bool IsRunning() const { return running_; }

  // "{0:00.0}": at least two digits before the point and one after (60.0, 09.5, 00.3).
  static std::string FormatTime(float seconds);
  // The countdown routine.
  roadvex::platform::Routine Countdown();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  roadvex::platform::RoutineId countdown_ = 0;
  bool running_ = false;
};

}  // namespace Kelvaro::Roadvex
