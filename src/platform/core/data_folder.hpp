#pragma once
// The persistent data folder: $XDG_DATA_HOME/roadvex, else ~/.local/share/roadvex, unless set.
#include <cstdint>
#include <filesystem>

namespace roadvex::platform {

class DataFolder {
 public:
  static std::filesystem::path path();
  // Overrides the folder (the --data-dir option, tests). Creates it when missing.
  static void set(const std::filesystem::path& folder);
  // Goes up every time the folder is set, so a cache of a file in it can tell it is still current
  // without building the file's path.
  static std::uint64_t generation();
  static std::filesystem::path defaultPath();
};

}  // namespace roadvex::platform
