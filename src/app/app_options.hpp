#pragma once
// The roadvex command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace roadvex::app {

struct AppOptions {
  bool headless = false;
  bool fixedFrame = false;                // with a window: simulated 1/60 s frames, no pacing
  std::optional<double> seconds;          // end after this much simulated (unscaled) time
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assetsDir;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> screenshot;
  bool trace = false;
  bool autoplay = false;
  std::optional<int> levels;              // play this many levels (with --autoplay) and end
  bool humanBot = false;                  // --bot human: the autoplay bot plays like a person
  int windowWidth = 540, windowHeight = 960;
  bool fullscreen = false;
  std::optional<std::string> language;    // locale name overriding the system language
  std::optional<std::string> postUrl;     // post every level result there (none: nothing is sent)
  std::optional<std::filesystem::path> postSaltFile;
  bool offline = false;                   // report no network (the leaderboard shows "no connection")
  std::optional<int> quality;             // 0 High, 1 Medium, 2 Low: fixed, no automatic tuning
  bool dev = false;                       // development build: the settings screen shows the admin entry
  bool stats = false;                     // print frame, step and allocation figures at the end
  bool help = false;
  bool version = false;
};

// Parses argv; throws std::invalid_argument with a message naming the bad option.
AppOptions parseOptions(const std::vector<std::string>& args);
std::string helpText();

}  // namespace roadvex::app
