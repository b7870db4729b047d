/*
 * Finds the asset folder from the path of the running executable, and falls back to the built-in
 * path when that link cannot be read or the folder is not there.
 */
#include "app/asset_folder.hpp"

#include <system_error>

namespace roadvex::app {

std::filesystem::path defaultAssetFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // The first parent_path drops the file name, the second the folder that holds it.
    const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "roadvex" / "assets";
    if (std::filesystem::is_directory(installed, ec)) return installed;
  }
  return ROADVEX_ASSET_DIR;
}

}  // namespace roadvex::app
