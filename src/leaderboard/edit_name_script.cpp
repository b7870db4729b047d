/*
 * Fills a label with the shown name and keeps the text field inactive except between StartEdit and
 * SaveField. SaveField stores the text before it rebuilds the label, because ShownName reads the
 * stored name back.
 */
#include "leaderboard/edit_name_script.hpp"

#include "data/preference_keys.hpp"
#include "data/zel_player_data.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/scene_object.hpp"
#include "ui/localized_text.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

std::string EditNameScript::ShownName() {
  if (Preferences::getString(PreferenceKeys::username).empty()) return LocalizedValue("You", ZelPlayerData::username());
  return ZelPlayerData::username();
}

void EditNameScript::onStart() {
  if (TextLabel* l = userLabel.get()) l->setText(ShownName());
  if (TextInput* f = field.get()) {
    f->characterLimit = kMaxNameCharacters;
    // The field gets the stored preference rather than ShownName, so a player without a name
    // starts from an empty text and not from the localized "You".
    f->setText(Preferences::getString(PreferenceKeys::username));
    f->object().setActive(false);
  }
}

void EditNameScript::StartEdit() {
  if (TextInput* f = field.get()) {
    f->object().setActive(true);
    f->activate();
  }
}

void EditNameScript::SaveField() {
  TextInput* f = field.get();
  if (!f) return;
  ZelPlayerData::setUsername(f->text());
  Preferences::flush();
  f->object().setActive(false);
  if (TextLabel* l = userLabel.get()) l->setText(ShownName());
}

}  // namespace Kelvaro::Roadvex
