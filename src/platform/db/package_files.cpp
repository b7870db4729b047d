/*
 * Keeps one package folder for the whole process and resolves file names against it. Until setRoot
 * replaces it, the folder is ROADVEX_PACKAGE_DIR, or the working directory when the build does not
 * define that.
 */
#include "platform/db/package_files.hpp"

#include "platform/core/atomic_file.hpp"

#ifndef ROADVEX_PACKAGE_DIR
#define ROADVEX_PACKAGE_DIR "."
#endif

namespace roadvex::platform {
namespace {
std::filesystem::path& folder() {
  static std::filesystem::path f = ROADVEX_PACKAGE_DIR;
  return f;
}
}  // namespace

void PackageFiles::setRoot(const std::filesystem::path& f) { folder() = f; }
std::filesystem::path PackageFiles::root() { return folder(); }
std::filesystem::path PackageFiles::path(const std::string& name) { return folder() / name; }

std::optional<std::string> PackageFiles::read(const std::string& name) {
  auto bytes = readWholeFile(path(name));
  // An empty file counts as missing, so callers have a single failure case.
  if (!bytes || bytes->empty()) return std::nullopt;
  return bytes;
}

}  // namespace roadvex::platform
