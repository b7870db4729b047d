#pragma once
// A single-line text field: a click focuses it, typed text (Input::textThisFrame) is inserted at
// the end, Backspace deletes, Return ends the edit, Escape restores the text from before the edit.
// A press elsewhere ends the edit too. The caret blinks on the text label.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/ui/pointer.hpp"
#include "platform/ui/text_label.hpp"

namespace roadvex::platform {

class TextInput : public Component, public PointerHandler {
 public:
  Ref<TextLabel> textComponent;
  Ref<TextLabel> placeholder;  // shown while the text is empty and the field is not focused
  int characterLimit = 0;      // in characters; 0 for none
  bool interactable = true;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Sets the text (cut to the limit) without raising onEndEdit.
  void setText(const std::string& value);
  bool isFocused() const { return focused_; }
  void activate();
  void deactivate();

  // The focused field, if any (the event system ends its edit on a press elsewhere).
  static TextInput* focusedField();

  void onPointerClick(const PointerData&) override;

 protected:
  void onUpdate() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void refresh();
  std::string text_;
  std::string before_;
  bool focused_ = false;
  float blink_ = 0;
};

}  // namespace roadvex::platform
