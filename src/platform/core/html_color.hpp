#pragma once
// Colours written as HTML text: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hexadecimal digits of
// either case) or one of the common colour names ("red", "navy", ...).
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"

namespace roadvex::platform {

std::optional<Color> parseHtmlColor(std::string_view text);
// Six upper-case hexadecimal digits RRGGBB (alpha dropped), channels rounded and clamped.
std::string toHtmlRGB(const Color& color);

}  // namespace roadvex::platform
