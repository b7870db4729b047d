#pragma once
// A failure of the current operation. The engine catches it around every callback, writes its text
// to the log and goes on with the next frame.
#include <stdexcept>
#include <string>

#include "platform/core/text_format.hpp"

namespace roadvex::platform {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& text) : std::runtime_error(text) {}
  template <class... Args>
  Failure(std::string_view pattern, const Args&... args) : std::runtime_error(formatText(pattern, args...)) {}
};

}  // namespace roadvex::platform
