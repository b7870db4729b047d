/*
 * Reads files whole and replaces them by writing a temporary beside the target and renaming it
 * over. The order is what protects the old file: content is written and flushed first, and the
 * target's name changes hands only after that. Failures before the rename remove the temporary and
 * throw, and a separate sweep clears those a killed process left.
 */
#include "platform/core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/failure.hpp"

namespace roadvex::platform {

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  // An empty file is not an error: it yields an empty string, not nullopt.
  if (in.bad()) return std::nullopt;
  return s.str();
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An error here is not checked, because mkstemp then fails and reports the reason.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::string tmp = path.string() + ".tmp-XXXXXX";
  // The temporary shares the target's folder because rename cannot cross file systems.
  int fd = mkstemp(tmp.data());
  if (fd < 0) throw Failure("Cannot write {0}: {1}", path.string(), std::strerror(errno));
  auto fail = [&](const char* what) {
    // Saved first, since close and unlink may overwrite errno.
    int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    throw Failure("Cannot write {0}: {1} ({2})", path.string(), std::strerror(err), what);
  };
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write");
    }
    // write may accept only part of the data; the loop goes on with the rest.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Without this flush the rename could reach the disk before the content.
  if (::fsync(fd) != 0) fail("flush");
  ::fchmod(fd, 0644);
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    throw Failure("Cannot write {0}: {1} (close)", path.string(), std::strerror(errno));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw Failure("Cannot write {0}: {1} (rename)", path.string(), std::strerror(err));
  }
  // The rename lives in the folder: flush it too, so that a power cut keeps the new file.
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // By now the new file is in place, so failing to flush the folder is not reported.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

int removeLeftoverTemporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  static constexpr std::string_view kMarker = ".json.tmp-";
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto at = name.rfind(kMarker);
    // mkstemp's suffix: exactly six characters after the marker.
    if (at == std::string::npos || at == 0 || name.size() != at + kMarker.size() + 6) continue;
    std::error_code kindError;
    if (!it->is_regular_file(kindError)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace roadvex::platform
