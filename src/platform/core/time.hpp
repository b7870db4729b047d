#pragma once
// The engine's clock. The engine advances it once per frame and once per physics step; game code
// reads it through these static accessors.
namespace roadvex::platform {

class Time {
 public:
  static constexpr float kDefaultFixedStep = 0.02f;
  static constexpr float kMaximumFrameTime = 1.0f / 3.0f;

  // Game-time length of the current frame (or of the physics step while one runs).
  static float deltaTime();
  // Wall-clock length of the current frame, independent of the time scale.
  static float unscaledDeltaTime();
  // Game time since start (follows the time scale).
  static float time();
  static float unscaledTime();
  // Real seconds since start: in headless runs the sum of the fixed frame times.
  static float realtimeSinceStartup();
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float step);
  static float timeScale();
  static void setTimeScale(float scale);
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
  static long frameCount();
  static bool inFixedStep();

  // Engine side.
  static void reset();
  static void beginFrame(float unscaledFrameSeconds);
  static void beginFixedStep();
  static void endFixedStep();
  // Game time the physics steps have covered so far.
  static float fixedTime();
};

}  // namespace roadvex::platform
