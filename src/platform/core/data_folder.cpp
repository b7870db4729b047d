/*
 * Holds the folder in one process-wide optional that is filled on first use: path and generation
 * both fall back to set(defaultPath()), so set alone stores the folder, creates it and raises the
 * count.
 */
#include "platform/core/data_folder.hpp"

#include <cstdlib>
#include <optional>

namespace roadvex::platform {
namespace {
std::optional<std::filesystem::path>& overridden() {
  static std::optional<std::filesystem::path> p;
  return p;
}
std::uint64_t sets = 0;
}  // namespace

std::filesystem::path DataFolder::defaultPath() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "roadvex";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "roadvex";
  return std::filesystem::path(".roadvex");
}

std::filesystem::path DataFolder::path() {
  auto& o = overridden();
  if (!o) set(defaultPath());
  return *o;
}

void DataFolder::set(const std::filesystem::path& folder) {
  std::error_code ec;
  // With an error code a failed creation does not throw; the folder is stored and counted either
  // way.
  std::filesystem::create_directories(folder, ec);
  overridden() = folder;
  ++sets;
}

std::uint64_t DataFolder::generation() {
  if (!overridden()) set(defaultPath());
  return sets;
}

}  // namespace roadvex::platform
