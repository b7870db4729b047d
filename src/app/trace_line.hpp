#pragma once
// One --trace line written in place, for the events of steady play: the same bytes as
// Trace::emit builds through JSON objects ({"t":…,"event":…, then the fields in key order, as
// numbers, booleans and texts are written there), but into a buffer kept from line to line, so that
// a traced run's frames do not allocate.
//
//   TraceLine("car").field("index", 12).field("offset", 0.5).field("type", "Player").emit();
//
// Fields must be given in the order of their keys (byte order), which is the order Trace::emit
// writes them in.
#include <concepts>
#include <cstdint>
#include <string_view>

namespace roadvex::app {

class TraceLine {
 public:
  explicit TraceLine(std::string_view event);
  TraceLine(const TraceLine&) = delete;
  TraceLine& operator=(const TraceLine&) = delete;

  TraceLine& field(std::string_view key, std::string_view text);
  TraceLine& field(std::string_view key, const char* text) { return field(key, std::string_view(text)); }
  TraceLine& field(std::string_view key, bool value);
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  TraceLine& field(std::string_view key, T value) {
    if constexpr (std::is_signed_v<T>) return integer(key, static_cast<std::int64_t>(value));
    else return unsignedInteger(key, static_cast<std::uint64_t>(value));
  }
  TraceLine& field(std::string_view key, double value);
  // Writes the line (with its newline) when tracing is on.
  void emit();

 private:
  TraceLine& integer(std::string_view key, std::int64_t value);
  TraceLine& unsignedInteger(std::string_view key, std::uint64_t value);
  void key(std::string_view key);
  bool on_;
};

}  // namespace roadvex::app
