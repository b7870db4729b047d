/*
 * Makes a uniquely named folder for a test, reads and writes files in it byte for byte, and
 * deletes it with the object.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/data_folder.hpp"
#include "platform/core/preferences.hpp"

namespace roadvex::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "roadvex-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so the buffer must be writable and path_ is taken only
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, as a destructor must.
  std::filesystem::remove_all(path_, ec);
}

void TempDir::useAsDataFolder() const {
  platform::DataFolder::set(path_);
  // Comes after set(), so that the reload sees the new folder.
  platform::Preferences::reload();
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << content;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path sourceDir() {
  const char* dir = std::getenv("ROADVEX_SOURCE_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

}  // namespace roadvex::testing
