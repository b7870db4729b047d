#pragma once
// Interface texts by lookup key. Until a translation source is plugged in, every key reads as its
// English default.
#include <functional>
#include <string>

namespace Kelvaro::Roadvex {

// The text for `key`, or `englishDefault` when no translation source is set or it has none.
std::string LocalizedText(const std::string& key, const std::string& englishDefault);

// Set by the localization layer: returns the translation of a key, or an empty text for none.
inline std::function<std::string(const std::string& key)> LocalizedTextSource;

// ASCII letters to upper case; other bytes (multi-byte UTF-8 included) stay as they are.
std::string UpperCase(std::string text);

}  // namespace Kelvaro::Roadvex
