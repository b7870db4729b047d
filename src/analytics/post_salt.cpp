/*
 * Chooses the salt for posts and stores it in ZelPostServer. A given file wins over the
 * environment variable, and the built-in constant serves when neither is present; a source that is
 * present but unusable throws instead of falling through to the next.
 */
#include "analytics/post_salt.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "analytics/zel_post_server.hpp"

namespace Kelvaro::Roadvex {
namespace {
std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n";
  auto begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}
}  // namespace

std::string PostSalt::Resolve(const std::optional<std::filesystem::path>& file) {
  if (file) {
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    // Inserting a stream buffer that yields no characters sets failbit, so a zero-length file
    // throws here, while one holding only white space reaches the next check.
    if (!in || !(text << in.rdbuf())) throw std::runtime_error("cannot read the post salt file " + file->string());
    std::string salt = trimmed(text.str());
    if (salt.empty()) throw std::runtime_error("the post salt file " + file->string() + " is empty");
    return salt;
  }
  if (const char* env = std::getenv(kEnvironmentVariable)) {
    std::string salt = trimmed(env);
    if (salt.empty()) throw std::runtime_error(std::string(kEnvironmentVariable) + " is set but empty");
    return salt;
  }
  return ZelPostServer::kDevelopmentSecret;
}

void PostSalt::Apply(const std::optional<std::filesystem::path>& file) { ZelPostServer::secret = Resolve(file); }

}  // namespace Kelvaro::Roadvex
