#pragma once
// A fresh folder for one test, removed afterwards; also points the data folder and preferences at it.
#include <filesystem>
#include <string>

namespace roadvex::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Makes this folder the game's persistent data folder (and forgets loaded preferences).
  void useAsDataFolder() const;
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The repository's source folder (for assets), from ROADVEX_SOURCE_DIR.
std::filesystem::path sourceDir();

}  // namespace roadvex::testing
