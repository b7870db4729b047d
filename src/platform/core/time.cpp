/*
 * Holds the one clock behind the static accessors. beginFrame advances the frame times, and
 * between beginFixedStep and endFixedStep deltaTime() and time() answer with the physics step's
 * values instead, so the same game code works in both. The two fixed-step calls must be paired, or
 * later frames keep reading physics time.
 */
#include "platform/core/time.hpp"

#include <algorithm>

namespace roadvex::platform {
namespace {
struct Clock {
  float delta = 0, unscaledDelta = 0;
  // Sums are kept in double and narrowed only when read, so small frame times are not lost as the
  // totals grow.
  double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
  float fixedStep = Time::kDefaultFixedStep;
  float scale = 1;
  int targetFps = -1;
  long frames = 0;
  bool inFixed = false;
};
Clock& clock() {
  static Clock c;
  return c;
}
}  // namespace

float Time::deltaTime() { return clock().inFixed ? clock().fixedStep : clock().delta; }
float Time::unscaledDeltaTime() { return clock().unscaledDelta; }
float Time::time() { return static_cast<float>(clock().inFixed ? clock().fixedTime : clock().time); }
float Time::unscaledTime() { return static_cast<float>(clock().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(clock().realtime); }
float Time::fixedDeltaTime() { return clock().fixedStep; }
void Time::setFixedDeltaTime(float step) { clock().fixedStep = std::max(step, 0.0001f); }
float Time::timeScale() { return clock().scale; }
void Time::setTimeScale(float scale) { clock().scale = std::max(scale, 0.0f); }
int Time::targetFrameRate() { return clock().targetFps; }
void Time::setTargetFrameRate(int fps) { clock().targetFps = fps; }
long Time::frameCount() { return clock().frames; }
bool Time::inFixedStep() { return clock().inFixed; }
float Time::fixedTime() { return static_cast<float>(clock().fixedTime); }

// Settings go back to their defaults along with the times: step, scale and target frame rate.
void Time::reset() { clock() = Clock{}; }

void Time::beginFrame(float unscaledFrameSeconds) {
  Clock& c = clock();
  // A stall of 2 s counts as a third of a second, in realtime as well.
  float dt = std::clamp(unscaledFrameSeconds, 0.0f, kMaximumFrameTime);
  c.unscaledDelta = dt;
  // With a scale of 0.5 a 0.02 s frame adds 0.01 s of game time; with 0 game time stands still
  // while the unscaled times run on.
  c.delta = dt * c.scale;
  c.unscaledTime += dt;
  c.realtime += dt;
  c.time += c.delta;
  ++c.frames;
}

void Time::beginFixedStep() {
  // Advanced before the step's code runs, so the first default step reads 0.02 rather than 0.
  clock().fixedTime += clock().fixedStep;
  clock().inFixed = true;
}

void Time::endFixedStep() { clock().inFixed = false; }

}  // namespace roadvex::platform
