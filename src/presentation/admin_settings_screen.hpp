#pragma once
// The hidden admin screen: twelve rows on which a tester overrides the colour theme and its
// warm/cold variant, four theme colours, the player and enemy colours, a skin, the interface
// visibility, the tutorial hand mode and the graphics quality. Rows keep their values in the
// preferences, so overrides survive restarts. Opened from the settings screen without a state change.
#include <array>

#include "platform/core/event.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_input.hpp"
#include "presentation/admin_button_script.hpp"
#include "presentation/theme_pack.hpp"
#include "ui/screen_script.hpp"

namespace Kelvaro::Roadvex {

class AdminSettingsScreen : public ScreenScript<AdminSettingsScreen> {
 public:
  static constexpr int kSkinCount = 33;
  static constexpr int kHandStateCount = 3;

  roadvex::platform::Ref<roadvex::platform::Image> sandImage;
  bool camTiltOn = false;
  roadvex::platform::Ref<AdminButtonScript> themeButton, coldButton, sandColorButton, topColorButton,
      bottomColorButton, frameColorButton, playerColorButton, enemyColorButton, skinButton, UIButton,
      tutorialButton, qualityButton;

  // Raised after the rows were refreshed or the quality changed, for whoever applies the overrides.
  static inline roadvex::platform::Event<> OnOverridesApplied;

  void SetupScreen() override;
  void Show() override;
  void InitButtons();
  void UpdateButtons();

  void ButtonTapped(AdminButtonScript* row);
  void ResetButtonTapped(AdminButtonScript* row);
  void ResetAllButtonTapped();
  void InputFieldChanged(roadvex::platform::TextInput* field);
  void NextThemeButtonTapped();
  void PreviousThemeButtonTapped();
  void NextSkinButtonTapped();
  void PreviousSkinButtonTapped();
  void NextTutorialButtonTapped();
  void PreviousTutorialButtonTapped();
  void NextQualityButtonTapped();
  void PreviousQualityButtonTapped();
  // Hides the screen again (its close button).
  void CloseButtonTapped() { Hide(); }

  int ThemeIndex() const;
  int skinIndex() const;
  int TutIndex() const;
  int QualityIndex() const;
  void SetThemeIndex(int v);
  void SetSkinIndex(int v);
  void SetTutIndex(int v);
  void SetQualityIndex(int v);

  // The theme the rows show: the overridden one, else the first.
  const Theme* CurrentTheme() const;
  static bool UI_is_turned_off();

  std::array<AdminButtonScript*, 12> Rows() const;

 private:
  // Marks the row overridden, sets its value and refreshes the rows.
  void Step(AdminButtonScript* row, int to, void (AdminSettingsScreen::*set)(int));
  void StepTheme(int delta);
  int ThemeCount() const;
  static void setCaption(AdminButtonScript* row, const std::string& text);
};

}  // namespace Kelvaro::Roadvex
