/*
 * Checks the two folders a run depends on, then follows start-up until it reaches the main menu or
 * fails. The constructor hooks the engine's failure callback and the game-state event. Whichever
 * outcome comes first is kept: later failures, state changes and frames no longer alter it.
 */
#include "app/startup_watch.hpp"

#include <system_error>

#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"

namespace roadvex::app {
namespace {
using Kelvaro::Roadvex::GameState;
using Kelvaro::Roadvex::ZelGameManager;
}  // namespace

std::optional<std::string> folderProblem(const std::filesystem::path& dataFolder,
                                         const std::filesystem::path& assetFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dataFolder, ec);
  // The folder's actual state decides; ec only supplies the wording when creation failed.
  if (!fs::is_directory(dataFolder))
    return "Data folder " + dataFolder.string() + " cannot be used: " +
           (ec ? ec.message() : std::string("it is not a folder"));
  if (!fs::is_directory(assetFolder)) return "Asset folder " + assetFolder.string() + " does not exist";
  return std::nullopt;
}

StartupWatch::StartupWatch() {
  platform::Engine::onFailure = [this](const std::string& text) {
    if (!finished_ && !error_) error_ = text;
  };
  ZelGameManager::OnGameStateChanged += platform::Delegate<void(GameState)>::bind<&StartupWatch::stateChanged>(this);
}

StartupWatch::~StartupWatch() {
  // Both hooks hold this object's address, so they must be removed before it goes away.
  platform::Engine::onFailure = nullptr;
  ZelGameManager::OnGameStateChanged -= platform::Delegate<void(GameState)>::bind<&StartupWatch::stateChanged>(this);
}

void StartupWatch::stateChanged(GameState state) {
  if (state == GameState::MainMenu && !error_) finished_ = true;
}

void StartupWatch::frameDone() {
  if (finished_ || error_) return;
  // With a limit of 600, the 600th undecided frame sets the error.
  if (++frames_ >= kMaxFrames) error_ = "Start-up did not reach the main menu";
}

}  // namespace roadvex::app
