/*
 * Owns the SDL window with its GL context, turns SDL's event queue into WindowEvents, and paces
 * frames. Window's constructor brings SDL up in steps and undoes them by hand when one fails; the
 * destructor releases the same things in reverse. pollEvent hands out one event per call, queued
 * controller releases first, and keeps mouse and touch merged into a single pointer. Size changes
 * also go to Device as they are seen. FramePacer is independent of the window and works from a
 * clock and a sleep function alone.
 */
#include "platform/render/window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <deque>
#include <map>
#include <thread>

#include "platform/core/device.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"

namespace roadvex::platform {

// Holds the SDL state, so the header needs no SDL types. It has no destructor of its own: Window's
// constructor and destructor release what the raw pointers refer to.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_FingerID primaryFinger = 0;
  // fingerDown and mouseDown decide who owns the single pointer: while one is set, presses from
  // the other source are dropped.
  bool fingerDown = false;
  bool mouseDown = false;
  // Open controllers by instance id, the id that SDL's axis, button and removal events carry.
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  // Events made here rather than by SDL, for when one SDL event turns into several; pollEvent
  // drains them before asking SDL again.
  std::deque<WindowEvent> pending;
  SDL_Rect windowed{0, 0, 0, 0};  // position and size before going fullscreen
  bool fullscreen = false;

  // Takes a device index, which is valid only while the set of devices stays the same, so the
  // controller is stored under its instance id instead.
  void openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // Opening a controller that is already open only adds a reference in SDL, so this close gives
    // the extra one back and the stored handle stays valid.
    if (controllers.count(id)) SDL_GameControllerClose(c);
    else {
      controllers[id] = c;
      Log::info(std::string("Game controller: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed"));
    }
  }

  // A controller pulled out mid-press leaves nothing held or deflected.
  void closeController(SDL_JoystickID id) {
    auto it = controllers.find(id);
    if (it == controllers.end()) return;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      if (SDL_GameControllerGetButton(it->second, static_cast<SDL_GameControllerButton>(b)))
        pending.push_back(controllerEvent(WindowEventType::ControllerButtonUp,
                                          SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b))));
    // Every axis gets an event with the default value 0, whether it was deflected or not, so
    // removing an open controller queues at least these.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
      pending.push_back(controllerEvent(WindowEventType::ControllerAxis,
                                        SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a))));
    SDL_GameControllerClose(it->second);
    controllers.erase(it);
  }

  static WindowEvent controllerEvent(WindowEventType type, const char* name, float value = 0) {
    WindowEvent e;
    e.type = type;
    // SDL returns null for an axis or button it has no name for, and a std::string must not be
    // built from null.
    e.key = name ? name : "";
    e.value = value;
    return e;
  }

  // Uses the drawable size, not the window size: on a high-DPI display the two can differ.
  void updateScreenSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    Device::setScreenSize(Vec2{static_cast<float>(w), static_cast<float>(h)});
  }
};

Window::Window(const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
  // Both hints go in before the video subsystem starts. They stop SDL from making mouse events out
  // of touches and the reverse, which would report one press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw Failure("Cannot open a window: {0}", std::string(SDL_GetError()));
  // The GL attributes must be set before the window is created, because SDL picks the window's
  // pixel format from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!impl_->window) {
    // The message is copied first, since the clean-up calls below may overwrite SDL's error text.
    // The destructor does not run when a constructor throws, so each failure path undoes the
    // earlier steps itself.
    std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw Failure("Cannot open a window: {0}", error);
  }
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    std::string error = SDL_GetError();
    SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw Failure("Cannot create an OpenGL 3.3 core context: {0}", error);
  }
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  // With vsync off a buffer swap does not wait for the display, which leaves the frame rate to the
  // caller's pacing.
  SDL_GL_SetSwapInterval(0);
  // Without controller support the game still runs on pointer and keyboard.
  controllersReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // A failure here is not fatal; the flag also tells the destructor whether there is a controller
  // subsystem to quit.
  if (!controllersReady_) Log::warning(std::string("No game controller support: ") + SDL_GetError());
  impl_->updateScreenSize();
  if (options.fullscreen) setFullscreen(true);
  Log::info("Window " + std::to_string(drawableWidth()) + "x" + std::to_string(drawableHeight()) + " on " + rendererName());
}

Window::~Window() {
  // Controllers are closed while their subsystem is still running, and the context goes before the
  // window it was made for.
  for (auto& [id, c] : impl_->controllers) SDL_GameControllerClose(c);
  if (controllersReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::makeCurrent() { SDL_GL_MakeCurrent(impl_->window, impl_->context); }
void Window::swapBuffers() {
  SDL_GL_SwapWindow(impl_->window);
  ++framesPresented_;
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return w;
}
int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return h;
}
int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}
int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

bool Window::fullscreen() const { return impl_->fullscreen; }

// Fullscreen is a borderless window over the whole display rather than SDL's fullscreen mode: it
// works with and without a window manager (without one, SDL's mode reports the display's size while
// the window keeps its own), and the layout follows whatever size the window really gets.
void Window::setFullscreen(bool on) {
  if (on == impl_->fullscreen) return;
  SDL_Window* w = impl_->window;
  if (on) {
    // The windowed geometry is read before the border, position or size changes, as leaving
    // fullscreen restores exactly these values.
    SDL_GetWindowPosition(w, &impl_->windowed.x, &impl_->windowed.y);
    SDL_GetWindowSize(w, &impl_->windowed.w, &impl_->windowed.h);
    SDL_Rect display{};
    // SDL reports a negative index when it cannot tell the display; the first display is used
    // then. If the bounds cannot be read, the window has not been touched yet and the mode stays
    // windowed.
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &display) != 0) {
      Log::warning(std::string("Fullscreen switch failed: ") + SDL_GetError());
      return;
    }
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, display.x, display.y);
    SDL_SetWindowSize(w, display.w, display.h);
  } else {
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowSize(w, impl_->windowed.w, impl_->windowed.h);
    SDL_SetWindowPosition(w, impl_->windowed.x, impl_->windowed.y);
  }
  impl_->fullscreen = on;
  // Refreshes Device at once instead of waiting for the size event to be polled.
  impl_->updateScreenSize();
  Log::info(std::string(on ? "Fullscreen " : "Windowed ") + std::to_string(drawableWidth()) + "x" +
            std::to_string(drawableHeight()));
}

// Each side is raised to at least 1, so a request for 0 x -5 becomes 1 x 1.
void Window::setSize(int w, int h) { SDL_SetWindowSize(impl_->window, std::max(w, 1), std::max(h, 1)); }

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

std::string Window::rendererName() const {
  const GLubyte* s = glGetString(GL_RENDERER);
  return s ? reinterpret_cast<const char*>(s) : "unknown renderer";
}

// Reads SDL events until one maps to a WindowEvent; a break inside the switch drops the current
// one and goes on to the next. `result` is left alone when false is returned.
bool Window::pollEvent(WindowEvent& result) {
  if (!impl_->pending.empty()) {
    result = std::move(impl_->pending.front());
    impl_->pending.pop_front();
    return true;
  }
  SDL_Event e;
  WindowEvent out;
  while (SDL_PollEvent(&e)) {
    // Starts clean each round, because a dropped event may already have filled in a type, as a key
    // without a name does.
    out = WindowEvent{};
    switch (e.type) {
      case SDL_QUIT: out.type = WindowEventType::Quit; return result = std::move(out), true;
      case SDL_WINDOWEVENT:
        // SIZE_CHANGED also comes for sizes set by the program, while SDL's RESIZED event covers
        // only outside changes. Device is updated before the caller sees the event.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          impl_->updateScreenSize();
          out.type = WindowEventType::Resized;
          out.width = drawableWidth();
          out.height = drawableHeight();
          return result = std::move(out), true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (impl_->fingerDown) break;  // a finger owns the pointer
        impl_->mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
        out.type = impl_->mouseDown ? WindowEventType::PointerDown : WindowEventType::PointerUp;
        out.x = static_cast<float>(e.button.x);
        out.y = static_cast<float>(e.button.y);
        return result = std::move(out), true;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || impl_->fingerDown) break;
        out.type = WindowEventType::PointerMove;
        out.x = static_cast<float>(e.motion.x);
        out.y = static_cast<float>(e.motion.y);
        return result = std::move(out), true;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // The first finger down is the primary pointer until it lifts; other fingers are ignored.
        if (e.type == SDL_FINGERDOWN) {
          if (impl_->fingerDown || impl_->mouseDown) break;
          impl_->fingerDown = true;
          impl_->primaryFinger = e.tfinger.fingerId;
          out.type = WindowEventType::PointerDown;
        } else {
          // Motion and lift count only for the finger that was accepted as primary, so a second
          // finger can neither move nor release the pointer.
          if (!impl_->fingerDown || e.tfinger.fingerId != impl_->primaryFinger) break;
          if (e.type == SDL_FINGERUP) {
            impl_->fingerDown = false;
            out.type = WindowEventType::PointerUp;
          } else {
            out.type = WindowEventType::PointerMove;
          }
        }
        // Touch positions are normalised to 0 to 1, so they are scaled to the window pixels mouse
        // events use: 0.5 across a 540 wide window gives 270.
        out.x = e.tfinger.x * static_cast<float>(width());
        out.y = e.tfinger.y * static_cast<float>(height());
        return result = std::move(out), true;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped, so holding a key gives a single KeyDown.
        if (e.key.repeat) break;
        out.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
        out.key = SDL_GetKeyName(e.key.keysym.sym);
        if (out.key.empty()) break;
        return result = std::move(out), true;
      // `which` is a device index in the added event but an instance id in the removed one.
      case SDL_CONTROLLERDEVICEADDED: impl_->openController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED:
        impl_->closeController(e.cdevice.which);
        // The queue was empty when this loop began, so it is still empty if the controller was
        // never opened. Otherwise the first release goes out now and the rest on the following
        // calls.
        if (impl_->pending.empty()) break;
        result = std::move(impl_->pending.front());
        impl_->pending.pop_front();
        return true;
      case SDL_CONTROLLERAXISMOTION:
        if (!impl_->controllers.count(e.caxis.which)) break;
        // Raw values run from -32768 to 32767. Dividing by 32767 maps the top to exactly 1, and
        // the clamp brings -32768, about -1.00003, back to -1.
        result = Impl::controllerEvent(WindowEventType::ControllerAxis,
                                       SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis)),
                                       std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f));
        return true;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (!impl_->controllers.count(e.cbutton.which)) break;
        result = Impl::controllerEvent(
            e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEventType::ControllerButtonDown : WindowEventType::ControllerButtonUp,
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)));
        return true;
      case SDL_TEXTINPUT:
        out.type = WindowEventType::Text;
        out.text = e.text.text;
        return result = std::move(out), true;
      default: break;
    }
  }
  return false;
}

// ---- FramePacer ---------------------------------------------------------------------------

FramePacer::FramePacer(int targetFps) : fps_(targetFps) {
  sleep = [](Clock::duration d) {
    // Sleep most of the wait, then yield through the last millisecond for accuracy.
    auto end = Clock::now() + d;
    // A 10 ms wait sleeps for 9 ms and yields for the rest; a wait of 2 ms or less only yields, as
    // a sleep may overrun.
    if (d > std::chrono::milliseconds(2)) std::this_thread::sleep_for(d - std::chrono::milliseconds(1));
    while (Clock::now() < end) std::this_thread::yield();
  };
}

// Clearing started_ drops the old schedule: the next wait returns 0 at once and counts deadlines
// from that moment.
void FramePacer::setTargetFrameRate(int fps) {
  fps_ = fps;
  started_ = false;
}

double FramePacer::waitForNextFrame() {
  Clock::time_point t = now();
  if (!started_) {
    started_ = true;
    last_ = t;
    deadline_ = t;
    return 0.0;
  }
  if (fps_ > 0) {
    auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_));
    // The deadline advances by whole frames from the previous deadline, not from the wake-up time,
    // so small oversleeps do not add up.
    deadline_ += frame;
    // At 60 fps with the deadline at 100 ms, arriving at 110 ms skips the wait but keeps the
    // schedule, making the next frame shorter. Arriving at 120 ms is past 116.7, so the schedule
    // restarts there.
    if (t > deadline_ + frame) deadline_ = t;  // far behind: start over from now
    else if (t < deadline_) {
      sleep(deadline_ - t);
      // The clock is read again so that the returned seconds include the time slept.
      t = now();
    }
  }
  double seconds = std::chrono::duration<double>(t - last_).count();
  last_ = t;
  return seconds;
}

}  // namespace roadvex::platform
