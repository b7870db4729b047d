#pragma once
// Composite formatting with numbered places: formatText("Level {0} of {1}", 3, 10).
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace roadvex::platform {

namespace detail {
template <class T>
std::string toText(const T& v) {
  if constexpr (std::is_convertible_v<T, std::string_view>) {
    return std::string(std::string_view(v));
  } else {
    std::ostringstream s;
    s << v;
    return s.str();
  }
}
std::string substitutePlaces(std::string_view pattern, const std::vector<std::string>& values);
}  // namespace detail

// Replaces each "{n}" in `pattern` with the n-th argument; places without an argument stay as written.
template <class... Args>
std::string formatText(std::string_view pattern, const Args&... args) {
  return detail::substitutePlaces(pattern, {detail::toText(args)...});
}

// `text` with every byte that is not part of a valid UTF-8 sequence replaced by U+FFFD, so that
// outside bytes (a path, a script line) can go into logs and JSON output.
std::string toValidUtf8(std::string_view text);

}  // namespace roadvex::platform
