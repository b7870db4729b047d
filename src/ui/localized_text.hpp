#pragma once
// Interface texts by key. LocalizedText localizes the label on its object once, when it starts;
// LocalizedValue looks a text up for code that sets labels itself. The lookup comes from the
// localization layer (LocalizedValueSource); without one every key reads as its default.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/component.hpp"
#include "platform/ui/text_label.hpp"

namespace Kelvaro::Roadvex {

class LocalizedText : public roadvex::platform::Component {
 public:
  std::string key;
  // Shown when the database has no text for the key; absent: the key between exclamation marks.
  std::optional<std::string> defaultEnglish;
  bool upperCase = false;

 protected:
  void onStart() override;
};

// Gives `label` its English text now (layout before start sees it) and a LocalizedText that
// replaces it with the translation. The label keeps to one line and shrinks to fit its rectangle
// (from its size down to half of it, or its own range when it already fits itself).
roadvex::platform::TextLabel* Localize(roadvex::platform::TextLabel* label, const std::string& key,
                                       const std::string& defaultEnglish, bool upperCase = true);

// The text for `key`: the translation, else `defaultEnglish`, else "!key!"; "" for an empty key.
std::string LocalizedValue(const std::string& key, const std::optional<std::string>& defaultEnglish);

// "{0}" in the text for `key` replaced by `value` (for "Level {0}" and the like).
std::string LocalizedFormat(const std::string& key, const std::string& defaultEnglish, const std::string& value);

// Set by the localization layer.
inline std::function<std::string(const std::string& key, const std::optional<std::string>& defaultEnglish)>
    LocalizedValueSource;

// Upper case by the Unicode case mapping (Latin, Greek, Cyrillic and the rest); other characters
// (CJK, Hangul) stay as they are.
std::string UpperCase(const std::string& text);

}  // namespace Kelvaro::Roadvex
