/*
 * Converts each message to valid UTF-8 once, prints it to standard error if echo is on and the
 * level is high enough, then passes the same string to the listeners in the order they were added.
 * The echo switch and minimum level affect only the terminal; listeners get messages of every
 * level.
 */
#include "platform/core/log.hpp"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/core/text_format.hpp"

namespace roadvex::platform {
namespace {
struct LogState {
  std::vector<std::pair<int, Log::Listener>> listeners;
  int nextId = 1;
  bool echo = true;
  LogLevel minimum = LogLevel::Info;
};
LogState& state() {
  static LogState s;
  return s;
}
const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "log";
}
}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
  LogState& s = state();
  // Messages carry outside bytes (paths, script lines); listeners and the terminal get valid UTF-8.
  const std::string message = toValidUtf8(text);
  // Relies on the declaration order Info < Warning < Error: a minimum of Warning prints warnings
  // and errors but not info.
  if (s.echo && level >= s.minimum) {
    std::fprintf(stderr, "[%s] %s\n", levelName(level), message.c_str());
  }
  // A listener may remove itself while being called: iterate over a copy.
  auto listeners = s.listeners;
  // Additions and removals made by a listener take effect from the next write.
  for (auto& [id, listener] : listeners) listener(level, message);
}

int Log::addListener(Listener listener) {
  LogState& s = state();
  // Ids count up from 1 and are not reused, so removing a stale id does nothing.
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Log::removeListener(int id) {
  auto& l = state().listeners;
  for (auto it = l.begin(); it != l.end(); ++it) {
    if (it->first == id) {
      l.erase(it);
      return;
    }
  }
}

void Log::setEchoToStderr(bool echo) { state().echo = echo; }
void Log::setMinimumStderrLevel(LogLevel level) { state().minimum = level; }

}  // namespace roadvex::platform
