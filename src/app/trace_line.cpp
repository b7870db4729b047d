/*
 * Builds one JSON trace line in a text buffer shared by every TraceLine and writes it to standard
 * output. The constructor clears the buffer and writes the time and event, field calls append a
 * comma, key and value, and emit closes the object. Because the buffer is shared, one line must be
 * emitted before the next is started. Whether tracing is on is read once, at construction, so a
 * switch midway cannot leave half a line.
 */
#include "app/trace_line.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/trace.hpp"
#include "platform/core/time.hpp"

namespace roadvex::app {
namespace {

// The line being written; its storage stays from line to line.
std::string& buffer() {
  static std::string text = [] {
    std::string s;
    s.reserve(512);
    return s;
  }();
  return text;
}

// A text as the JSON writer quotes it (not ASCII-only; invalid UTF-8 replaced).
void appendQuoted(std::string& out, std::string_view text) {
  // The whole text is scanned before anything is appended, so the fallback never follows a
  // half-written quote.
  for (unsigned char c : text)
    if (c >= 0x80) {
      // Outside ASCII: the JSON writer's own validation and replacement (rare, allowed to allocate).
      out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void appendNumber(std::string& out, double value) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char digits[64];
  char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

template <class T>
void appendInteger(std::string& out, T value) {
  // The longest 64-bit value takes 20 characters, sign included, so the conversion cannot run out
  // of room.
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

}  // namespace

TraceLine::TraceLine(std::string_view event) : on_(Trace::enabled()) {
  if (!on_) return;
  std::string& out = buffer();
  out.clear();
  out += "{\"t\":";
  // Rounded to milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
  appendNumber(out, std::round(static_cast<double>(platform::Time::realtimeSinceStartup()) * 1000.0) / 1000.0);
  out += ",\"event\":";
  appendQuoted(out, event);
}

void TraceLine::key(std::string_view name) {
  std::string& out = buffer();
  out += ',';
  appendQuoted(out, name);
  out += ':';
}

TraceLine& TraceLine::field(std::string_view name, std::string_view text) {
  if (!on_) return *this;
  key(name);
  appendQuoted(buffer(), text);
  return *this;
}

TraceLine& TraceLine::field(std::string_view name, bool value) {
  if (!on_) return *this;
  key(name);
  buffer() += value ? "true" : "false";
  return *this;
}

TraceLine& TraceLine::field(std::string_view name, double value) {
  if (!on_) return *this;
  key(name);
  appendNumber(buffer(), value);
  return *this;
}

TraceLine& TraceLine::integer(std::string_view name, std::int64_t value) {
  if (!on_) return *this;
  key(name);
  appendInteger(buffer(), value);
  return *this;
}

TraceLine& TraceLine::unsignedInteger(std::string_view name, std::uint64_t value) {
  if (!on_) return *this;
  key(name);
  appendInteger(buffer(), value);
  return *this;
}

void TraceLine::emit() {
  if (!on_) return;
  std::string& out = buffer();
  out += "}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace roadvex::app
