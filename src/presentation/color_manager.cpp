/*
 * Owns the theme pack for the scene: creation publishes the manager and loads the pack, and
 * ThemeAt() hands out pointers into it, which a reload invalidates.
 */
#include "presentation/color_manager.hpp"

#include "platform/core/log.hpp"
#include "presentation/theme_pictures.hpp"

namespace Kelvaro::Roadvex {

void ColorManager::onCreate() {
  _created.reset(this);
  LoadThemePack();
}

void ColorManager::onDestroy() {
  // A newer manager may already have taken the place; it must stay registered.
  if (_created.get() == this) _created.reset();
  SingletonManager::onDestroy();
}

void ColorManager::LoadThemePack() {
  try {
    themePack = ThemePack::Load();
    RegisterThemePictures(themePack);
  } catch (const std::exception& e) {
    // Also drops a pack that loaded but whose pictures failed to register.
    themePack = ThemePack{};
    roadvex::platform::Log::error(e.what());
  }
}

const Theme* ColorManager::ThemeAt(int index) const {
  const int n = static_cast<int>(themePack.themeList.size());
  if (n == 0) return nullptr;
  // With 5 themes, index -1 gives 4.
  return &themePack.themeList[static_cast<std::size_t>(((index % n) + n) % n)];
}

}  // namespace Kelvaro::Roadvex
