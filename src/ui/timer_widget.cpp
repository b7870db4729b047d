#include "ui/timer_widget.hpp"

#include <cmath>
#include <cstdio>

#include "game/zel_game_globals.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/time.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
Delegate<void()> stopDelegate(TimerWidget* w) { return Delegate<void()>::bind<&TimerWidget::StopTimer>(w); }
}  // namespace

void TimerWidget::onEnable() { ZelGameManager::OnTimerStop += stopDelegate(this); }

void TimerWidget::onDisable() {
  ZelGameManager::OnTimerStop -= stopDelegate(this);
  countdown_ = 0;  // the engine stops the routine with the component
  running_ = false;
}

std::string TimerWidget::FormatTime(float seconds) {
  // Round to one decimal the way a "0.0" format does (half away from zero), then pad to "00.0".
  const double tenths = std::round(static_cast<double>(seconds) * 10.0);
  const double value = tenths / 10.0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04.1f", value == 0 ? 0.0 : value);
  return buffer;
}

void TimerWidget::StartTimer() {
  if (countdown_) stopRoutine(countdown_);
  running_ = true;
  const RoutineId id = startRoutine(Countdown());
  // The first step may already have ended the countdown.
  countdown_ = running_ ? id : 0;
}

void TimerWidget::StopTimer() {
  const bool wasRunning = running_;
  if (countdown_) stopRoutine(countdown_);
  countdown_ = 0;
  running_ = false;
  const float limit = ZelGameGlobals::levelTimer;
  if (!OnTimeLeft.empty()) OnTimeLeft.raise(static_cast<std::int32_t>(std::ceil(limit - (limit - timer))));
  if (wasRunning) OnCountdownEnded.raise(timer > 0 ? timer : 0.0f);
}

Routine TimerWidget::Countdown() {
  timer = ZelGameGlobals::levelTimer;
  // Ticks are scheduled from the start of the countdown in game time, so waiting for whole frames
  // does not make the 0.1 s steps drift longer.
  float sinceTick = 0;
  for (;;) {
    if (!(timer > 0)) {
      countdown_ = 0;
      running_ = false;
      OnCountdownEnded.raise(0.0f);
      if (ZelGameManager* gm = ZelGameManager::Instance()) gm->LevelFailed();
      co_return;
    }
    if (TextLabel* l = timerLabel.get()) l->setText(FormatTime(timer));
    timer -= updateTimerInterval;
    sinceTick -= updateTimerInterval;
    do {
      co_await NextFrame{};
      sinceTick += Time::deltaTime();
    } while (sinceTick < -1e-4f);
  }
}

}  // namespace Kelvaro::Roadvex
