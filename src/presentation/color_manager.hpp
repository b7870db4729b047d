#pragma once
// The game's shared colours and the theme pack, one registered manager per scene.
#include <vector>

#include "game/singleton_manager.hpp"
#include "platform/core/math.hpp"
#include "presentation/theme_pack.hpp"

namespace Kelvaro::Roadvex {

class ColorManager : public SingletonManager<ColorManager> {
 public:
  // The manager of the running scene, set at creation (the singleton registration follows at set-up).
  static ColorManager* instance() { return _created.get(); }

  ThemePack themePack;
  std::vector<Color> tileColors;
  Color dimmedColor{0.5f, 0.5f, 0.5f, 1};
  Color dangerColor{0.91f, 0.16f, 0.2f, 0.55f};
  Color playerColor = Color::hex(0x2E86DE);
  Color enemyColor = Color::hex(0xE84855);

  // Loads "ThemePack" into themePack; a missing or malformed asset is logged and leaves it empty.
  void LoadThemePack();
  bool ThemePackLoaded() const { return !themePack.themeList.empty(); }
  // The theme at `index` (wrapped into the list), or null without themes.
  const Theme* ThemeAt(int index) const;

 protected:
  void onCreate() override;
  void onDestroy() override;

 private:
  static inline roadvex::platform::Ref<ColorManager> _created;
};

}  // namespace Kelvaro::Roadvex
