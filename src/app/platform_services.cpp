#include "app/platform_services.hpp"

#include <cstdio>

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/sdk/publisher_sdk.hpp"

namespace roadvex::app {
using namespace roadvex::platform;

namespace {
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

std::optional<Vec2> InputScriptActions::clickPoint(const std::string&) {
  // Interface objects are laid out by the interface layer; without it nothing can be clicked.
  return std::nullopt;
}

void InputScriptActions::reportError(const std::string& text) { Log::error(text); }

struct PlatformServices::Impl {
  explicit Impl(PlatformServices& owner) : script(owner) {}
  InputSystem input;
  std::unique_ptr<DefaultPublisherSdk> sdk;
  InputScriptActions script;
  bool headless = true;
};

PlatformServices::PlatformServices(Engine& engine, const AppOptions& options)
    : impl_(std::make_unique<Impl>(*this)) {
  impl_->headless = options.headless;
  Input::reset();
  engine.addSystem(&impl_->input);
  impl_->sdk = std::make_unique<DefaultPublisherSdk>(&engine);
  PublisherSdk::setInstance(impl_->sdk.get());
}

PlatformServices::~PlatformServices() { PublisherSdk::setInstance(nullptr); }

ScriptActions& PlatformServices::scriptActions() { return impl_->script; }

void PlatformServices::pumpWindowEvents() {}

void PlatformServices::beforeFrame() {}

bool PlatformServices::saveScreenshot(const std::filesystem::path& file) {
  std::fprintf(stderr, "roadvex: cannot write %s: there is no window\n", file.c_str());
  return false;
}

}  // namespace roadvex::app
