// Input-script reader: any bytes either parse into commands or throw std::invalid_argument naming
// the line; parsed commands carry finite values and their line numbers in order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/input_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<roadvex::app::ScriptCommand> commands;
  try {
    commands = roadvex::app::parseScript(text);
  } catch (const std::invalid_argument& e) {
    if (std::string(e.what()).rfind("script line ", 0) != 0) __builtin_trap();
    return 0;
  }
  int line = 0;
  for (const auto& c : commands) {
    if (c.line <= line) __builtin_trap();
    line = c.line;
    if (!std::isfinite(c.seconds) || c.seconds < 0 || !std::isfinite(c.point.x) || !std::isfinite(c.point.y))
      __builtin_trap();
  }
  return 0;
}
