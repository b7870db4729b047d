/*
 * Creates the systems a run needs, registers them with the engine, and takes them down again in an
 * order that leaves no dangling pointers. Input from the window, a script or the autoplay bot ends
 * up in the same Input feed calls, so the game handles them alike. In each frame the caller pumps
 * window events first and calls beforeFrame just before the engine runs. Headless runs have no
 * window or renderers, which is why the code tests those pointers before use.
 */
#include "app/platform_services.hpp"

#include <cstdio>

#include "app/autoplay_bot.hpp"
#include "app/car_trace.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/device.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"
#include "platform/sdk/publisher_sdk.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_renderer.hpp"

namespace roadvex::app {
using namespace roadvex::platform;

namespace {
// Lets a script or the bot act as the player by feeding Input directly, with no window needed.
class InputScriptActions : public ScriptActions {
 public:
  explicit InputScriptActions(PlatformServices& services) : services_(services) {}
  void pointerDown(Vec2 p) override { Input::feedPointerDown(p.x, p.y); }
  void pointerMove(Vec2 p) override { Input::feedPointerMove(p.x, p.y); }
  void pointerUp() override { Input::feedPointerUp(); }
  void keyDown(const std::string& name) override { Input::feedKeyDown(name); }
  void keyUp(const std::string& name) override { Input::feedKeyUp(name); }
  std::optional<Vec2> clickPoint(const std::string& name) override;
  void reportError(const std::string& text) override;
  void quit() override { services_.requestQuit(); }

 private:
  PlatformServices& services_;
};
}  // namespace

std::optional<Vec2> InputScriptActions::clickPoint(const std::string& name) { return Ui::findClickablePoint(name); }

void InputScriptActions::reportError(const std::string& text) { Log::error(text); }

struct PlatformServices::Impl {
  // The owner is still under construction at this point, so the script actions may store the
  // reference but must not call through it yet.
  Impl(PlatformServices& owner, Engine& e) : engine(e), ui(e), script(owner) {}
  Engine& engine;
  UiSystem ui;  // input edges, tweens, layout and pointer dispatch
  // Initialised from the engine member, which must therefore stay declared above it.
  CarTrace carTrace{engine};
  AudioMixerSystem mixer;
  std::unique_ptr<AudioSystem> audio;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<DefaultPublisherSdk> sdk;
  // With a window only; destroyed in reverse order (renderers before the window).
  std::unique_ptr<Window> window;
  std::unique_ptr<RenderSystem> render;
  std::unique_ptr<UiRenderer> uiRenderer;
  InputScriptActions script;
  std::unique_ptr<AutoplayBot> bot;
};

PlatformServices::PlatformServices(Engine& engine, const AppOptions& options)
    : impl_(std::make_unique<Impl>(*this, engine)) {
  Input::reset();
  // Set from the options even without a window, so a headless run has a screen size too. Resize
  // events replace it later.
  Device::setScreenSize({static_cast<float>(options.windowWidth), static_cast<float>(options.windowHeight)});
  engine.addSystem(&impl_->ui);
  engine.addSystem(&impl_->carTrace);
  impl_->physics = std::make_unique<PhysicsWorld>(engine);
  engine.addSystem(&impl_->mixer);
  impl_->audio = std::make_unique<AudioSystem>(!options.headless);
  engine.addSystem(impl_->audio.get());
  impl_->sdk = std::make_unique<DefaultPublisherSdk>(&engine);
  // Only the address is handed over; impl_ keeps ownership, so the destructor has to clear the
  // instance before the object goes.
  PublisherSdk::setInstance(impl_->sdk.get());
  // The bot holds on to the engine and the script actions, so it is the first thing the destructor
  // destroys.
  if (options.autoplay) impl_->bot = std::make_unique<AutoplayBot>(
      engine, impl_->script, options.levels, options.humanBot ? AutoplayDriver::Human : AutoplayDriver::Default);
  if (!options.headless) {
    WindowOptions w;
    w.width = options.windowWidth;
    w.height = options.windowHeight;
    w.fullscreen = options.fullscreen;
    impl_->window = std::make_unique<Window>(w);
    Device::setGraphicsInterface(GraphicsInterface::OpenGL);
    // The name is asked of the window, so the window has to exist first.
    Device::setGraphicsDeviceName(impl_->window->rendererName());
    impl_->render = std::make_unique<RenderSystem>(impl_->window.get());
    // The run's screenshot is taken between frames: a redrawn frame serves, no copy every frame.
    impl_->render->keepsFrames = false;
    impl_->render->presentsLate = true;
    engine.addSystem(impl_->render.get());
    impl_->uiRenderer = std::make_unique<UiRenderer>(engine);
    impl_->uiRenderer->install();
  }
}

// The engine outlives this object and holds bare pointers to the systems, so each one is removed
// from it before being destroyed. impl_ itself is freed after this body, which is why the systems
// stored in it by value are removed here as well.
PlatformServices::~PlatformServices() {
  impl_->bot.reset();
  PublisherSdk::setInstance(nullptr);
  Engine& engine = impl_->engine;
  if (impl_->uiRenderer) {
    impl_->uiRenderer->uninstall();
    // OpenGL objects can be deleted only while their context is current. The UI renderer therefore
    // releases its objects here, before the window that owns the context is destroyed.
    if (impl_->window) impl_->window->makeCurrent();
    impl_->uiRenderer->releaseGl();
    impl_->uiRenderer.reset();
  }
  if (impl_->render) engine.removeSystem(impl_->render.get());
  impl_->render.reset();
  impl_->window.reset();
  if (impl_->sdk) engine.removeSystem(impl_->sdk.get());
  impl_->physics.reset();
  engine.removeSystem(impl_->audio.get());
  impl_->audio.reset();
  engine.removeSystem(&impl_->mixer);
  engine.removeSystem(&impl_->carTrace);
  engine.removeSystem(&impl_->ui);
}

void PlatformServices::presentPendingFrame() {
  if (impl_->render) impl_->render->presentPendingFrame();
}

ScriptActions& PlatformServices::scriptActions() { return impl_->script; }

void PlatformServices::pumpWindowEvents() {
  if (!impl_->window) return;
  WindowEvent e;
  // Empties the whole queue, so several events may reach Input before one frame. A quit request
  // just sets a flag; the events behind it are still handled, and the caller's loop ends when it
  // checks the flag.
  while (impl_->window->pollEvent(e)) {
    switch (e.type) {
      case WindowEventType::Quit: quit_ = true; break;
      case WindowEventType::Resized:
        Device::setScreenSize({static_cast<float>(e.width), static_cast<float>(e.height)});
        break;
      case WindowEventType::PointerDown: Input::feedPointerDown(e.x, e.y); break;
      case WindowEventType::PointerMove: Input::feedPointerMove(e.x, e.y); break;
      case WindowEventType::PointerUp: Input::feedPointerUp(e.x, e.y); break;
      case WindowEventType::KeyDown:
        // F11 switches full screen and is still passed on to the game as a key press.
        if (e.key == "F11") impl_->window->toggleFullscreen();
        Input::feedKeyDown(e.key);
        break;
      case WindowEventType::KeyUp: Input::feedKeyUp(e.key); break;
      case WindowEventType::Text: Input::feedText(e.text); break;
      case WindowEventType::ControllerAxis: Input::feedAxis(e.key, e.value); break;
      case WindowEventType::ControllerButtonDown: Input::feedButtonDown(e.key); break;
      case WindowEventType::ControllerButtonUp: Input::feedButtonUp(e.key); break;
      case WindowEventType::None: break;
    }
  }
}

void PlatformServices::beforeFrame() {
  // Runs ahead of the engine's frame, so what the bot feeds to Input is there for that same frame.
  if (impl_->bot) impl_->bot->update();
}

bool PlatformServices::saveScreenshot(const std::filesystem::path& file) {
  if (!impl_->render) {
    std::fprintf(stderr, "roadvex: cannot write %s: there is no window\n", file.c_str());
    return false;
  }
  // A failed write becomes a message and false, so the caller can set its exit code and still shut
  // the engine down in order.
  try {
    impl_->render->saveScreenshot(file.string());
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "roadvex: cannot write %s: %s\n", file.c_str(), e.what());
    return false;
  }
}

}  // namespace roadvex::app
