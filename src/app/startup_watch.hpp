#pragma once
// Start-up of a run: the folders it needs are checked before the engine starts, and start-up ends
// when the first level scene reaches the main menu. A failure the engine catches before then (a
// broken or missing asset, a scene that cannot be built) leaves no game to play, so it is fatal.
#include <filesystem>
#include <optional>
#include <string>

#include "game/game_state.hpp"

namespace roadvex::app {

// Why the run cannot use these folders (a data folder that is a file or cannot be created, an
// asset folder that does not exist); nothing when both are usable.
std::optional<std::string> folderProblem(const std::filesystem::path& dataFolder,
                                         const std::filesystem::path& assetFolder);

class StartupWatch {
 public:
  // Frames a start-up may take before it counts as stuck.
  static constexpr int kMaxFrames = 600;

  StartupWatch();
  ~StartupWatch();
  StartupWatch(const StartupWatch&) = delete;
  StartupWatch& operator=(const StartupWatch&) = delete;

  void frameDone();
  bool finished() const { return finished_; }
  // The first failure before start-up finished, or a note that it never did.
  const std::optional<std::string>& fatalError() const { return error_; }

 private:
  void stateChanged(Kelvaro::Roadvex::GameState state);

  bool finished_ = false;
  int frames_ = 0;
  std::optional<std::string> error_;
};

}  // namespace roadvex::app
