#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (vsync off), neutral events for the app
// (game controllers included: each one plugged in is opened; pulling it out centres its axes and
// releases its buttons), and a frame pacer. Opening it also sets the device's screen size to the drawable size.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace roadvex::platform {

enum class WindowEventType {
  None, Quit, Resized, PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Text,
  ControllerAxis, ControllerButtonDown, ControllerButtonUp
};

struct WindowEvent {
  WindowEventType type = WindowEventType::None;
  int width = 0, height = 0;   // Resized: the new drawable size in pixels
  float x = 0, y = 0;          // pointer events: window pixels, origin top-left
  std::string key;             // KeyDown/KeyUp: "T", "Escape", "F11", "Space", "Left", ...;
                               // controller events: the axis or button ("leftx", "a", "start", ...)
  float value = 0;             // ControllerAxis: -1 to 1 (+x right, +y down)
  std::string text;            // Text: typed UTF-8
};

struct WindowOptions {
  std::string title = "Roadvex";
  int width = 540;
  int height = 960;
  bool resizable = true;
  bool fullscreen = false;
  bool hidden = false;
};

class Window {
 public:
  // Throws Failure when no display or no GL 3.3 context can be had.
  explicit Window(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The next pending event, or false when there is none.
  bool pollEvent(WindowEvent& event);
  void swapBuffers();
  // Frames shown so far (swapBuffers calls).
  long framesPresented() const { return framesPresented_; }
  void makeCurrent();

  // Window size in window pixels and the framebuffer size in pixels (equal on X11).
  int width() const;
  int height() const;
  int drawableWidth() const;
  int drawableHeight() const;

  bool fullscreen() const;
  void setFullscreen(bool on);
  void toggleFullscreen() { setFullscreen(!fullscreen()); }
  void setTitle(const std::string& title);
  // Asks for a new window size; a Resized event follows.
  void setSize(int width, int height);

  // The GL renderer's name (for example "llvmpipe (LLVM 15.0.7, 256 bits)").
  std::string rendererName() const;

 private:
  long framesPresented_ = 0;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool controllersReady_ = false;
};

// Sleeps out the rest of each frame to hold a target rate. The clock and the sleep can be replaced
// (tests). A frame that overran by more than one frame time restarts the schedule instead of
// rushing to catch up.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FramePacer(int targetFps = 60);

  void setTargetFrameRate(int fps);  // 0 or less: no waiting
  int targetFrameRate() const { return fps_; }
  // Waits until the next frame is due; returns the seconds since the previous call.
  double waitForNextFrame();

  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  std::function<void(Clock::duration)> sleep;

 private:
  int fps_;
  bool started_ = false;
  Clock::time_point deadline_{};
  Clock::time_point last_{};
};

}  // namespace roadvex::platform
