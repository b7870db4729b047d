#pragma once
// The themes' pictures, drawn from their colours: a small landscape (sky gradient, sun, dunes or
// snowfields, a winding path) in a frame, as the sprites path + "_warm" and path + "_cold".
#include <memory>

#include "platform/ui/sprites.hpp"
#include "presentation/theme_pack.hpp"

namespace Kelvaro::Roadvex {

std::shared_ptr<roadvex::platform::Sprite> DrawThemePicture(const Theme& theme, bool cold, int width = 192, int height = 120);
// Registers both variants of every theme that has a path.
void RegisterThemePictures(const ThemePack& pack);

}  // namespace Kelvaro::Roadvex
