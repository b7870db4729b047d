#include "app/trace.hpp"

#include <cmath>
#include <cstdio>

#include "platform/core/time.hpp"

namespace roadvex::app {
namespace {
bool g_enabled = false;
}

void Trace::enable(bool on) { g_enabled = on; }
bool Trace::enabled() { return g_enabled; }

void Trace::emit(const std::string& event, const nlohmann::json& fields) {
  if (!g_enabled) return;
  nlohmann::ordered_json line;
  double t = std::round(static_cast<double>(platform::Time::realtimeSinceStartup()) * 1000.0) / 1000.0;
  line["t"] = t;
  line["event"] = event;
  for (auto& [k, v] : fields.items()) line[k] = v;
  // Field texts may hold outside bytes: invalid UTF-8 is replaced rather than thrown on.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace roadvex::app
