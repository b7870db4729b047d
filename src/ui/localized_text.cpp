#include "ui/localized_text.hpp"

namespace Kelvaro::Roadvex {

std::string LocalizedText(const std::string& key, const std::string& englishDefault) {
  if (LocalizedTextSource) {
    std::string text = LocalizedTextSource(key);
    if (!text.empty()) return text;
  }
  return englishDefault;
}

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace Kelvaro::Roadvex
