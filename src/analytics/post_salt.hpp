#pragma once
// Where the checksum salt of posts comes from: a file named on the command line, else the
// environment variable ROADVEX_POST_SALT, else the development value built in. The salt is never
// written to the log, the trace or the screen; errors name the file, not its content.
#include <filesystem>
#include <optional>
#include <string>

namespace Kelvaro::Roadvex {

class PostSalt {
 public:
  static constexpr const char* kEnvironmentVariable = "ROADVEX_POST_SALT";

  // Throws std::runtime_error when the file cannot be read or holds no salt. White space around
  // the salt (a final line break) is not part of it.
  static std::string Resolve(const std::optional<std::filesystem::path>& file);
  // Resolve, stored in ZelPostServer::secret.
  static void Apply(const std::optional<std::filesystem::path>& file);
};

}  // namespace Kelvaro::Roadvex
