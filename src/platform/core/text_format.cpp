/*
 * Fills numbered places in a pattern in a single pass, and makes arbitrary bytes valid UTF-8.
 */
#include "platform/core/text_format.hpp"

#include <iterator>

#include <utf8.h>

namespace roadvex::platform::detail {

std::string substitutePlaces(std::string_view pattern, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      std::size_t close = pattern.find('}', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        std::string_view digits = pattern.substr(i + 1, close - i - 1);
        // At most three digits count as a place, which keeps the index at 999 or less and free of
        // overflow.
        bool numeric = digits.size() < 4;
        std::size_t index = 0;
        for (char c : digits) {
          if (c < '0' || c > '9') { numeric = false; break; }
          index = index * 10 + static_cast<std::size_t>(c - '0');
        }
        if (numeric && index < values.size()) {
          out += values[index];
          // Continues behind the brace, so inserted text is not scanned: a value "{1}" stays as it
          // is.
          i = close;
          continue;
        }
      }
    }
    // A '{' that opens no place is copied alone and the scan goes on right after it: "{a{0}" with
    // the value "x" gives "{ax".
    out += pattern[i];
  }
  return out;
}

}  // namespace roadvex::platform::detail

namespace roadvex::platform {

std::string toValidUtf8(std::string_view text) {
  if (utf8::is_valid(text.begin(), text.end())) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out));
  return out;
}

}  // namespace roadvex::platform
