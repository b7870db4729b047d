#pragma once
// The persistent data folder: $XDG_DATA_HOME/roadvex, else ~/.local/share/roadvex, unless set.
#include <filesystem>

namespace roadvex::platform {

class DataFolder {
 public:
  static std::filesystem::path path();
  // Overrides the folder (the --data-dir option, tests). Creates it when missing.
  static void set(const std::filesystem::path& folder);
  static std::filesystem::path defaultPath();
};

}  // namespace roadvex::platform
