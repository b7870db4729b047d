/*
 * Keeps a single-line field's text, focus and caret in step, with one static pointer naming the
 * focused field. While focused, onUpdate turns the frame's keys and typed text into a new string
 * and hands it to setText, which filters it, stores it and raises onValueChanged. refresh() then
 * copies the state into the label and placeholder. deactivate() clears the focus before raising
 * onEndEdit, so a listener already sees the field unfocused.
 */
#include "platform/ui/text_input.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/font.hpp"

namespace roadvex::platform {

namespace {
TextInput*& focused() {
  static TextInput* f = nullptr;
  return f;
}

std::string limitText(const std::string& s, int limit) {
  std::u32string cps = decodeUtf8(s);
  // A single line: line breaks and other control characters are dropped.
  std::u32string kept;
  for (char32_t c : cps)
    if (c >= 0x20 && c != 0x7F) kept.push_back(c);
  // Cut after the filter, so dropped control characters do not use up the limit, which counts code
  // points and not bytes.
  if (limit > 0 && kept.size() > static_cast<std::size_t>(limit)) kept.resize(static_cast<std::size_t>(limit));
  std::string out;
  for (char32_t c : kept) out += encodeUtf8(c);
  return out;
}
}  // namespace

TextInput* TextInput::focusedField() { return focused(); }

void TextInput::setText(const std::string& value) {
  const std::string v = limitText(value, characterLimit);
  const bool changed = v != text_;
  text_ = v;
  refresh();
  if (changed) onValueChanged.raise(text_);
}

void TextInput::activate() {
  if (focused_ || !interactable) return;
  if (TextInput* other = focused(); other && other != this) other->deactivate();
  focused() = this;
  focused_ = true;
  before_ = text_;
  blink_ = 0;
  refresh();
}

void TextInput::deactivate() {
  if (!focused_) return;
  focused_ = false;
  if (focused() == this) focused() = nullptr;
  refresh();
  onEndEdit.raise(text_);
}

void TextInput::onPointerClick(const PointerData&) {
  if (interactable && CanvasGroup::interactableFor(object())) activate();
}

void TextInput::onUpdate() {
  if (!focused_) return;
  blink_ += Time::unscaledDeltaTime();
  if (Input::keyDown("escape")) {
    // Assigned directly, so onValueChanged is raised even when nothing was edited; deactivate()
    // then raises onEndEdit with the restored text.
    text_ = before_;
    onValueChanged.raise(text_);
    deactivate();
    return;
  }
  std::string next = text_;
  if (Input::keyDown("backspace") && !next.empty()) {
    // Decoded first so that a whole code point goes: "é" is two bytes in UTF-8, and removing one
    // would leave invalid text.
    std::u32string cps = decodeUtf8(next);
    cps.pop_back();
    next.clear();
    for (char32_t c : cps) next += encodeUtf8(c);
  }
  if (!Input::textThisFrame().empty()) next += Input::textThisFrame();
  if (next != text_) setText(next);
  if (Input::keyDown("return") || Input::keyDown("enter") || Input::keyDown("keypad enter")) {
    deactivate();
    return;
  }
  refresh();
}

void TextInput::refresh() {
  if (TextLabel* label = textComponent.get()) {
    label->richText = false;
    label->text = text_;
    // Half-second phases: blink_ at 0.3 gives 0 (shown), at 0.7 gives 1 (hidden), at 1.2 gives 2
    // (shown).
    const bool caretOn = focused_ && static_cast<int>(blink_ / 0.5f) % 2 == 0;
    label->caretIndex = caretOn ? static_cast<int>(decodeUtf8(text_).size()) : -1;
  }
  if (TextLabel* p = placeholder.get()) p->object().setActive(text_.empty() && !focused_);
}

void TextInput::onDisable() { deactivate(); }
void TextInput::onDestroy() {
  if (focused() == this) focused() = nullptr;
}

}  // namespace roadvex::platform
