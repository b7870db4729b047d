/*
 * Turns the flags and indices of the rows into what the game shows. A tap, step or edit first
 * changes a row and then runs UpdateButtons(), which refreshes overridden rows from their own
 * values and the others from defaults such as the theme's colours, and ends by raising
 * OnOverridesApplied. The index setters save the index in the row before they apply it. Quality
 * stands apart: UpdateButtons() leaves it alone, and SetQualityIndex() passes it to the governor.
 * Rows and managers may be absent, so they are checked before use.
 */
#include "presentation/admin_settings_screen.hpp"

#include "platform/ui/sprites.hpp"
#include "presentation/color_manager.hpp"
#include "presentation/optimize_fps.hpp"
#include "presentation/skin.hpp"
#include "ui/tutorial_hand_script.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// Brings any index into 0..n-1, negative ones too: for v = -1 and n = 3 the remainder is -1, plus
// 3 gives 2. An n of 0, as with an empty theme list, gives 0 instead of a division by zero.
int wrap(int v, int n) { return n > 0 ? ((v % n) + n) % n : 0; }
}  // namespace

// Entries are null for rows that aren't assigned, so callers test each pointer.
std::array<AdminButtonScript*, 12> AdminSettingsScreen::Rows() const {
  return {themeButton.get(),       coldButton.get(),        sandColorButton.get(), topColorButton.get(),
          bottomColorButton.get(), frameColorButton.get(),  playerColorButton.get(), enemyColorButton.get(),
          skinButton.get(),        UIButton.get(),          tutorialButton.get(),  qualityButton.get()};
}

void AdminSettingsScreen::setCaption(AdminButtonScript* row, const std::string& text) {
  if (row)
    if (TextLabel* l = row->label.get()) l->setText(text);
}

void AdminSettingsScreen::SetupScreen() {
  ScreenScript::SetupScreen();
  if (!IsRegistered()) return;
  InitButtons();
}

void AdminSettingsScreen::InitButtons() {
  // Init() has to run on the rows before UpdateButtons(), which decides by the flags and indices
  // that Init() reads from the preferences.
  for (AdminButtonScript* row : Rows())
    if (row) row->Init();
  UpdateButtons();
  // A quality chosen by hand in an earlier run applies again, whichever starts first, this screen
  // or the governor.
  if (qualityButton && qualityButton->Changed()) SetQualityIndex(qualityButton->Index());
}

void AdminSettingsScreen::Show() {
  UpdateButtons();
  ScreenScript::Show();
}

int AdminSettingsScreen::ThemeCount() const {
  ColorManager* colors = ColorManager::instance();
  return colors ? static_cast<int>(colors->themePack.themeList.size()) : 0;
}

const Theme* AdminSettingsScreen::CurrentTheme() const {
  ColorManager* colors = ColorManager::instance();
  // The row may hold an index beyond the list; ThemeAt() wraps it.
  return colors && themeButton ? colors->ThemeAt(themeButton->Index()) : nullptr;
}

int AdminSettingsScreen::ThemeIndex() const { return themeButton ? themeButton->Index() : 0; }
int AdminSettingsScreen::skinIndex() const { return skinButton ? skinButton->Index() : 0; }
int AdminSettingsScreen::TutIndex() const { return tutorialButton ? tutorialButton->Index() : 0; }
int AdminSettingsScreen::QualityIndex() const { return qualityButton ? qualityButton->Index() : 0; }

void AdminSettingsScreen::SetThemeIndex(int v) {
  if (!themeButton) return;
  // The index goes in first because CurrentTheme() reads it back from the row.
  themeButton->SetIndex(v);
  const Theme* theme = CurrentTheme();
  if (!theme) return;
  setCaption(themeButton.get(), "THEME: " + theme->title);
  // The override inverts the theme's own variant: a warm theme with the cold row flagged is shown
  // cold, and a cold one warm.
  const bool cold = theme->isCold != (coldButton && coldButton->Changed());
  std::string sprite = theme->path + (cold ? "_cold" : "_warm");
  // A theme without a picture for this variant falls back to the one registered under its plain
  // path.
  if (!SpriteLibrary::get(sprite)) sprite = theme->path;
  if (Image* picture = sandImage.get()) picture->setSprite(sprite);
}

void AdminSettingsScreen::SetSkinIndex(int v) {
  if (!skinButton) return;
  skinButton->SetIndex(v);
  setCaption(skinButton.get(), std::string(SkinName(v)));
  // An overridden player colour is left alone; otherwise the row takes the shared one again.
  if (playerColorButton && !playerColorButton->Changed())
    if (ColorManager* colors = ColorManager::instance()) playerColorButton->SetColor(colors->playerColor);
}

void AdminSettingsScreen::SetTutIndex(int v) {
  if (!tutorialButton) return;
  tutorialButton->SetIndex(v);
  TutorialHandScript* hand = TutorialHandScript::instance();
  if (!hand) return;
  // The row keeps the index as given and only the hand gets the wrapped state: 4 is saved as 4 and
  // applied as 4 % 3 = 1.
  hand->state = static_cast<TutHandState>(wrap(v, kHandStateCount));
  if (hand->state == TutHandState::Off) hand->Hide();
  setCaption(tutorialButton.get(), std::string("Hand:") + TutHandStateName(hand->state));
}

void AdminSettingsScreen::SetQualityIndex(int v) {
  if (!qualityButton) return;
  qualityButton->SetIndex(v);
  const Quality q = static_cast<Quality>(wrap(v, 3));
  setCaption(qualityButton.get(), "QUALITY: " + QualityName(q));
  if (OptimizeFPS* governor = OptimizeFPS::Instance()) governor->UpdateForQuality(q);
  // After a quality step the event is raised here and again by UpdateButtons(), so listeners have
  // to cope with repeats.
  OnOverridesApplied();
}

void AdminSettingsScreen::UpdateButtons() {
  // A row that isn't overridden falls back to index 0, which SetIndex() also saves. This comes
  // first because the colour rows below depend on the theme it selects.
  SetThemeIndex(themeButton && themeButton->Changed() ? themeButton->Index() : 0);
  const Theme* theme = CurrentTheme();
  auto themed = [&](AdminButtonScript* row, Color Theme::*member) {
    if (!row) return;
    // Setting a row's own colour again brings its text and swatch in line with it. Without an
    // override the theme's member is used, and without a theme the row stays as it is.
    if (row->Changed()) row->SetColor(row->Color());
    else if (theme) row->SetColor(theme->*member);
  };
  themed(sandColorButton.get(), &Theme::sandColor);
  themed(topColorButton.get(), &Theme::backgroundColor1);
  themed(bottomColorButton.get(), &Theme::backgroundColor2);
  themed(frameColorButton.get(), &Theme::frameColor);
  ColorManager* colors = ColorManager::instance();
  auto own = [&](AdminButtonScript* row, Color ColorManager::*member) {
    if (!row) return;
    if (row->Changed()) row->SetColor(row->Color());
    else if (colors) row->SetColor(colors->*member);
  };
  own(playerColorButton.get(), &ColorManager::playerColor);
  own(enemyColorButton.get(), &ColorManager::enemyColor);
  if (colors && colors->ThemePackLoaded() && theme)
    setCaption(coldButton.get(), theme->isCold != (coldButton && coldButton->Changed()) ? "COLD" : "WARM");
  SetSkinIndex(skinButton && skinButton->Changed() ? skinButton->Index() : 0);
  setCaption(UIButton.get(), UIButton && UIButton->Changed() ? "UI HIDDEN" : "UI VISIBLE");
  SetTutIndex(tutorialButton && tutorialButton->Changed() ? tutorialButton->Index() : 0);
  // Raised last, so that listeners find the rows already refreshed.
  OnOverridesApplied();
}

void AdminSettingsScreen::ButtonTapped(AdminButtonScript* row) {
  if (!row) return;
  row->SetChanged(!row->Changed());
  UpdateButtons();
}

void AdminSettingsScreen::ResetButtonTapped(AdminButtonScript* row) {
  if (!row) return;
  row->SetChanged(false);
  UpdateButtons();
}

void AdminSettingsScreen::ResetAllButtonTapped() {
  for (AdminButtonScript* row : Rows())
    if (row) row->SetChanged(false);
  UpdateButtons();
}

void AdminSettingsScreen::InputFieldChanged(TextInput* field) {
  if (!field) return;
  // The row is looked up on the field's direct parent object; a field nested any deeper finds no
  // row and the edit is dropped.
  Transform* parent = field->transform().parent();
  AdminButtonScript* row = parent ? parent->object().getComponent<AdminButtonScript>() : nullptr;
  if (!row) return;
  // Taken before SetColor() replaces it, to tell a real change from the same colour entered again.
  const Color before = row->Color();
  row->SetColor(field->text());
  const Color d = row->Color() - before;
  const float distance = d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a;
  // The distance is squared. One step of 1/255 in a single channel gives about 1.5e-5, well above
  // the limit, so the smallest visible edit counts. The flag has to be set before UpdateButtons(),
  // which would otherwise put the default colour back over the typed one.
  if (!row->Changed() && distance >= 1e-10f) row->SetChanged(true);
  UpdateButtons();
}

void AdminSettingsScreen::Step(AdminButtonScript* row, int to, void (AdminSettingsScreen::*set)(int)) {
  if (!row) return;
  // Without the flag, UpdateButtons() would put a theme, skin or tutorial row straight back to
  // index 0.
  row->SetChanged(true);
  (this->*set)(to);
  UpdateButtons();
}

void AdminSettingsScreen::StepTheme(int delta) {
  if (!themeButton) return;
  const int n = ThemeCount();
  // A new theme brings its own colours: the four theme colour rows lose their overrides.
  for (AdminButtonScript* row : {sandColorButton.get(), topColorButton.get(), bottomColorButton.get(), frameColorButton.get()})
    if (row) row->SetChanged(false);
  // The colour flags are cleared before this call because the UpdateButtons() inside Step()
  // refills those rows from the new theme. With 5 themes, stepping back from 0 gives 5 + 0 - 1 =
  // 4, and forward from 4 gives 5, wrapped to 0.
  Step(themeButton.get(), wrap(delta > 0 ? themeButton->Index() + 1 : n + themeButton->Index() - 1, n),
       &AdminSettingsScreen::SetThemeIndex);
}

void AdminSettingsScreen::NextThemeButtonTapped() { StepTheme(1); }
void AdminSettingsScreen::PreviousThemeButtonTapped() { StepTheme(-1); }
void AdminSettingsScreen::NextSkinButtonTapped() {
  Step(skinButton.get(), wrap(skinIndex() + 1, kSkinCount), &AdminSettingsScreen::SetSkinIndex);
}
void AdminSettingsScreen::PreviousSkinButtonTapped() {
  // From skin 0 this gives 33 + 0 - 1 = 32, the last one.
  Step(skinButton.get(), wrap(kSkinCount + skinIndex() - 1, kSkinCount), &AdminSettingsScreen::SetSkinIndex);
}
void AdminSettingsScreen::NextTutorialButtonTapped() {
  Step(tutorialButton.get(), wrap(TutIndex() + 1, kHandStateCount), &AdminSettingsScreen::SetTutIndex);
}
void AdminSettingsScreen::PreviousTutorialButtonTapped() {
  Step(tutorialButton.get(), wrap(kHandStateCount + TutIndex() - 1, kHandStateCount), &AdminSettingsScreen::SetTutIndex);
}
void AdminSettingsScreen::NextQualityButtonTapped() {
  // Adding 2 modulo 3 steps down by one, so "next" runs 0, 2, 1, 0 and "previous" runs the other
  // way.
  Step(qualityButton.get(), (QualityIndex() + 2) % 3, &AdminSettingsScreen::SetQualityIndex);
}
void AdminSettingsScreen::PreviousQualityButtonTapped() {
  Step(qualityButton.get(), (QualityIndex() + 1) % 3, &AdminSettingsScreen::SetQualityIndex);
}

bool AdminSettingsScreen::UI_is_turned_off() {
  AdminSettingsScreen* s = Instance();
  // The flag alone carries this setting; without a screen or its row the interface counts as
  // visible.
  return s && s->UIButton && s->UIButton->Changed();
}

}  // namespace Kelvaro::Roadvex
