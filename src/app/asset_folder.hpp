#pragma once
#include <filesystem>

namespace roadvex::app {

// The data assets of this copy of the game: next to an installed executable
// (PREFIX/bin/roadvex reads PREFIX/share/roadvex/assets), else the source tree it was built from.
std::filesystem::path defaultAssetFolder();

}  // namespace roadvex::app
