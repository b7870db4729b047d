#pragma once
// The engine's log: every message goes to standard error (unless muted) and to each listener.
#include <functional>
#include <string>
#include <string_view>

namespace roadvex::platform {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Listener = std::function<void(LogLevel, const std::string&)>;

  static void info(std::string_view text);
  static void warning(std::string_view text);
  static void error(std::string_view text);
  static void write(LogLevel level, std::string_view text);

  // Returns an id for removeListener.
  static int addListener(Listener listener);
  static void removeListener(int id);
  static void setEchoToStderr(bool echo);
  static void setMinimumStderrLevel(LogLevel level);
};

}  // namespace roadvex::platform
