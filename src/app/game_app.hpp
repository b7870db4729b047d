#pragma once
#include "app/app_options.hpp"

namespace roadvex::app {

// Runs the game as the options say; returns the process exit code.
int runGame(const AppOptions& options);

}  // namespace roadvex::app
