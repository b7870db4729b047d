/*
 * Converts surface types to and from their printed names and tells which numbers are valid types.
 * Parsing compares against the same names that printing produces, so the two directions agree.
 */
#include "road_tools/surface/surface_type.hpp"

#include <array>
#include <cctype>
#include <cstdio>

namespace Kelvaro::Roadvex {

namespace {
// The position is the enumeration value, so the order must follow values 0 to 7.
constexpr std::array<const char*, 8> kBaseNames{"TARMAC", "RACETARMAC", "GRAVEL", "DIRT", "MUD", "SNOW", "SAND", "GRASS"};
}

bool IsSurfaceType(int v) { return (v >= 0 && v <= 7) || (v >= 100 && v <= 119); }

std::string SurfaceTypeName(SurfaceType type) {
  int v = static_cast<int>(type);
  if (v >= 0 && v <= 7) return kBaseNames[static_cast<std::size_t>(v)];
  if (v >= 100 && v <= 119) {
    char buf[16];
    // Custom names count from 1: value 100 gives CUSTOM01 and 119 gives CUSTOM20.
    std::snprintf(buf, sizeof buf, "CUSTOM%02d", v - 99);
    return buf;
  }
  return "UNKNOWN";
}

std::optional<SurfaceType> ParseSurfaceType(std::string_view name) {
  std::string upper;
  // toupper is undefined for negative values, which a plain char may hold.
  for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int v : {0, 1, 2, 3, 4, 5, 6, 7})
    if (upper == kBaseNames[static_cast<std::size_t>(v)]) return static_cast<SurfaceType>(v);
  for (int v = 100; v <= 119; ++v)
    if (upper == SurfaceTypeName(static_cast<SurfaceType>(v))) return static_cast<SurfaceType>(v);
  return std::nullopt;
}

}  // namespace Kelvaro::Roadvex
