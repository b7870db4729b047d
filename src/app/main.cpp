// roadvex: the game.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/app_options.hpp"
#include "app/game_app.hpp"
#include "platform/core/device.hpp"

int main(int argc, char** argv) {
  using namespace roadvex::app;
  AppOptions options;
  try {
    // argv[0], the program's own name, is left out.
    options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "roadvex: %s\n", e.what());
    return 2;
  }
  // Both answers are given before runGame, so no engine or window is created for them. Help wins
  // when both options are set.
  if (options.help) {
    std::fputs(helpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("roadvex %s\n", roadvex::platform::Device::applicationVersion().c_str());
    return 0;
  }
  return runGame(options);
}
