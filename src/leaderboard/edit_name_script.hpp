#pragma once
// The name editor of the leaderboard: the player's name in a label, and a text field that the
// edit button opens and the save button closes, keeping the name in the player data.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/ui/text_input.hpp"
#include "platform/ui/text_label.hpp"

namespace Kelvaro::Roadvex {

class EditNameScript : public roadvex::platform::Component {
 public:
  static constexpr int kMaxNameCharacters = 16;

  roadvex::platform::Ref<roadvex::platform::TextLabel> userLabel;
  roadvex::platform::Ref<roadvex::platform::TextInput> field;

  void StartEdit();
  void SaveField();
  // The field's end of edit (Return or a press elsewhere) keeps the name too.
  void EndEdit(const std::string&) { SaveField(); }
  // The name as shown: the chosen one, or the localized "You" when none is set.
  static std::string ShownName();

 protected:
  void onStart() override;
};

}  // namespace Kelvaro::Roadvex
