#pragma once
// The --trace output: one compact JSON object per line on standard output, each with "t", the
// simulated (unscaled) seconds since start, and "event".
#include <nlohmann/json.hpp>
#include <string>

namespace roadvex::app {

class Trace {
 public:
  static void enable(bool on);
  static bool enabled();
  // Writes {"t":…,"event":name, …fields} when tracing is on.
  static void emit(const std::string& event, const nlohmann::json& fields = nlohmann::json::object());
};

}  // namespace roadvex::app
