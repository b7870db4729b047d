/*
 * Loads, shows and saves the state of one admin row. The setters update the member, write the
 * preference at once and refresh the widgets that are present, so settingName has to be set before
 * Init() or a setter builds a key from it. Colour travels as text: SetColorString() stores it and
 * GetColor() parses it into color and the swatch. Taps and edits are passed on to the
 * AdminSettingsScreen and do nothing without one.
 */
#include "presentation/admin_button_script.hpp"

#include "data/preference_keys.hpp"
#include "platform/core/html_color.hpp"
#include "platform/core/preferences.hpp"
#include "presentation/admin_settings_screen.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

std::string AdminButtonScript::ChangedKey() const { return settingName + PreferenceKeys::changedSuffix; }
std::string AdminButtonScript::IndexKey() const { return settingName + PreferenceKeys::indexSuffix; }
std::string AdminButtonScript::ColorKey() const { return settingName + PreferenceKeys::colorSuffix; }

void AdminButtonScript::Init() {
  SetChanged(Preferences::getInt(ChangedKey(), 0) == 1);
  index = Preferences::getInt(IndexKey(), 0);
  // Only a row with a swatch restores a colour; for the others the key isn't read.
  if (fieldImage) SetColorString(Preferences::getString(ColorKey(), ""));
}

void AdminButtonScript::SetChanged(bool on) {
  changed = on;
  Preferences::setInt(ChangedKey(), on ? 1 : 0);
  if (SceneObject* icon = overrideIcon.get()) icon->setActive(on);
  if (UiRect* r = textRect.get()) {
    Vec2 offset = r->offsetMax();
    // With minX 60 an overridden row gets x = -60; y is written back unchanged.
    r->setOffsetMax({on ? -minX : -maxX, offset.y});
  }
}

void AdminButtonScript::SetIndex(int v) {
  index = v;
  Preferences::setInt(IndexKey(), v);
}

void AdminButtonScript::SetColorString(const std::string& text) {
  colorString = text;
  Preferences::setString(ColorKey(), text);
  if (TextInput* f = field.get()) f->setText(text);
  color = GetColor();
}

Color AdminButtonScript::GetColor() {
  auto parsed = parseHtmlColor("#" + colorString);
  if (!parsed) return roadvex::platform::Color::clear();
  color = *parsed;
  if (Image* swatch = fieldImage.get()) swatch->color = color;
  return color;
}

void AdminButtonScript::SetColor(const std::string& text) {
  SetColorString(text);
  SetColor(GetColor());
}

void AdminButtonScript::SetColor(const roadvex::platform::Color& c) {
  color = c;
  if (Image* swatch = fieldImage.get()) swatch->color = c;
  // Writing the text last leaves color as the value parsed back from it, so field, preference and
  // color agree.
  SetColorString(toHtmlRGB(c));
}

void AdminButtonScript::ButtonTapped() {
  if (AdminSettingsScreen* s = AdminSettingsScreen::Instance()) s->ButtonTapped(this);
}

void AdminButtonScript::ResetButtonTapped() {
  if (AdminSettingsScreen* s = AdminSettingsScreen::Instance()) s->ResetButtonTapped(this);
}

void AdminButtonScript::InputFieldChanged() {
  if (AdminSettingsScreen* s = AdminSettingsScreen::Instance())
    if (TextInput* f = field.get()) s->InputFieldChanged(f);
}

}  // namespace Kelvaro::Roadvex
