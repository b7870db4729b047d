/*
 * Finds interface texts by key and puts them on labels. Localize shows the English text at once
 * and attaches a component that looks the translation up when it starts; other code calls the
 * lookup directly. Upper-casing comes after the lookup, so translations get it too.
 */
#include "ui/localized_text.hpp"

#include <locale.h>
#include <wctype.h>

#include "platform/core/scene_object.hpp"
#include "platform/ui/font.hpp"

namespace Kelvaro::Roadvex {
using roadvex::platform::TextLabel;

void LocalizedText::onStart() {
  TextLabel* label = object().getComponent<TextLabel>();
  if (!label) return;
  std::string value = LocalizedValue(key, defaultEnglish);
  label->setText(upperCase ? UpperCase(value) : value);
}

TextLabel* Localize(TextLabel* label, const std::string& key, const std::string& defaultEnglish, bool upperCase) {
  if (!label) return label;
  label->setText(upperCase ? UpperCase(defaultEnglish) : defaultEnglish);
  label->wrap = false;
  if (!label->autoSize) {
    label->maxSize = label->fontSize;
    // The lower bound ends up at no more than half the font size: at size 40, a minimum of 30
    // becomes 20 and one of 10 stays.
    label->minSize = std::min(label->minSize, label->fontSize * 0.5f);
    label->autoSize = true;
  }
  auto* text = label->object().addComponent<LocalizedText>();
  // onStart reads these fields, so they have to be set before it runs.
  text->key = key;
  text->defaultEnglish = defaultEnglish;
  text->upperCase = upperCase;
  return label;
}

std::string LocalizedValue(const std::string& key, const std::optional<std::string>& defaultEnglish) {
  if (key.empty()) return "";
  // An installed source also receives the default and decides alone what a missing key gives.
  if (LocalizedValueSource) return LocalizedValueSource(key, defaultEnglish);
  return defaultEnglish ? *defaultEnglish : "!" + key + "!";
}

std::string LocalizedFormat(const std::string& key, const std::string& defaultEnglish, const std::string& value) {
  std::string text = LocalizedValue(key, defaultEnglish);
  // Only the first "{0}" is replaced; a text without one comes back without the value.
  if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
  return text;
}

std::string UpperCase(const std::string& text) {
  // The C.UTF-8 locale carries the full Unicode case tables; made once, never freed.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::string out;
  out.reserve(text.size());
  // Works on whole code points, one in and one out, so a letter such as "ß" is not expanded to
  // two. Without the locale, characters beyond ASCII stay as they are.
  for (char32_t c : roadvex::platform::decodeUtf8(text)) {
    if (c < 0x80) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    else out += roadvex::platform::encodeUtf8(utf8 ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8)) : c);
  }
  return out;
}

}  // namespace Kelvaro::Roadvex
