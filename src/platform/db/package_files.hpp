#pragma once
// Files shipped with the game that are not data assets, such as the packaged databases: read whole
// from the package folder (the build's or the installed asset folder).
#include <filesystem>
#include <optional>
#include <string>

namespace roadvex::platform {

class PackageFiles {
 public:
  static void setRoot(const std::filesystem::path& folder);
  static std::filesystem::path root();
  static std::filesystem::path path(const std::string& name);
  // The file's bytes; nothing when it is missing, unreadable or empty.
  static std::optional<std::string> read(const std::string& name);
};

}  // namespace roadvex::platform
