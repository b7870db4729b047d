#pragma once
// Names of the ground kinds (SurfaceType itself lives with the road's segment table).
#include <optional>
#include <string>
#include <string_view>

#include "track/road/segments.hpp"

namespace Kelvaro::Roadvex {

// True for the values the enumeration names (0 to 7 and 100 to 119).
bool IsSurfaceType(int value);
// "TARMAC", "CUSTOM07", ...; "UNKNOWN" for other values.
std::string SurfaceTypeName(SurfaceType type);
// The type with that name (upper case as printed; case is ignored), or none.
std::optional<SurfaceType> ParseSurfaceType(std::string_view name);

}  // namespace Kelvaro::Roadvex
