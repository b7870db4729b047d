/*
 * Converts colours between HTML text and float channels from 0 to 1. Parsing takes text with a
 * leading '#' as hexadecimal digits and looks anything else up in a name table, ignoring case.
 * Malformed or unknown text gives an empty result, never a partly filled colour.
 */
#include "platform/core/html_color.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <utility>

namespace roadvex::platform {
namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr std::pair<std::string_view, std::uint32_t> kNames[] = {
    {"red", 0xFF0000},    {"cyan", 0x00FFFF},   {"blue", 0x0000FF},   {"darkblue", 0x0000A0}, {"lightblue", 0xADD8E6},
    {"purple", 0x800080}, {"yellow", 0xFFFF00}, {"lime", 0x00FF00},   {"fuchsia", 0xFF00FF},  {"white", 0xFFFFFF},
    {"silver", 0xC0C0C0}, {"grey", 0x808080},   {"gray", 0x808080},   {"black", 0x000000},    {"orange", 0xFFA500},
    {"brown", 0xA52A2A},  {"maroon", 0x800000}, {"green", 0x008000},  {"olive", 0x808000},   {"navy", 0x000080},
    {"teal", 0x008080},   {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF}};
}  // namespace

std::optional<Color> parseHtmlColor(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '#') {
    std::string lower(text);
    // The cast matters because tolower is undefined for negative values other than EOF, which
    // bytes above 127 become where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto [name, rgb] : kNames)
      if (name == lower) return Color::hex(rgb);
    return std::nullopt;
  }
  std::string_view digits = text.substr(1);
  const std::size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  const bool shortForm = n <= 4;
  // Alpha starts at 1, so the forms with three channels come out opaque.
  float channels[4] = {0, 0, 0, 1};
  const std::size_t count = shortForm ? n : n / 2;
  for (std::size_t i = 0; i < count; ++i) {
    int v = 0;
    if (shortForm) {
      int d = hexDigit(digits[i]);
      if (d < 0) return std::nullopt;
      // Repeats the digit as both halves of a byte: 8 becomes 136, the same as 88 in the long
      // form, and F becomes 255.
      v = d * 17;
    } else {
      int hi = hexDigit(digits[2 * i]), lo = hexDigit(digits[2 * i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      v = hi * 16 + lo;
    }
    channels[i] = static_cast<float>(v) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string toHtmlRGB(const Color& color) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (float c : {color.r, color.g, color.b}) {
    // Clamping first keeps v within 0 to 255, so both table indices stay below 16. A channel of
    // 0.5 gives 127.5, which rounds to 128 and is written as 80.
    int v = static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

}  // namespace roadvex::platform
