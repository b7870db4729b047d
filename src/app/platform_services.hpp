#pragma once
// The engine-layer services of one run: input, physics, the publisher SDK adapter, and with a window
// the renderer and the interface. Also the script's view of them.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_options.hpp"
#include "app/input_script.hpp"
#include "platform/core/engine.hpp"

namespace roadvex::app {

class PlatformServices {
 public:
  // Throws when a window was asked for and cannot be opened.
  PlatformServices(platform::Engine& engine, const AppOptions& options);
  ~PlatformServices();
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  ScriptActions& scriptActions();
  // Forwards window events (pointer, keys, resize, quit) to the input layer.
  void pumpWindowEvents();
  // Work due before every frame (the script's quit, the autoplay bot).
  void beforeFrame();
  // Shows the last drawn frame now if it is still waiting for the next one (before the loop sleeps).
  void presentPendingFrame();
  bool quitRequested() const { return quit_; }
  void requestQuit() { quit_ = true; }
  // Writes the last rendered frame; false (with a message) when there is no window.
  bool saveScreenshot(const std::filesystem::path& file);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool quit_ = false;
};

}  // namespace roadvex::app
