#pragma once
// The translators' source of the localization database: one tab-separated table, a header line
// naming the fourteen columns of table Localization, then one line per key. Lines starting with
// '#' and blank lines are skipped; inside a field "\n", "\t" and "\\" stand for a line break, a
// tab and a backslash.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvaro::Roadvex {

inline constexpr const char* kLocalizationColumns[] = {"key", "en", "zhHans", "zhHant", "fr", "de", "it",
                                                       "ja",  "ko", "pt",     "ru",     "es", "sv", "description"};
inline constexpr std::size_t kLocalizationColumnCount = std::size(kLocalizationColumns);

using LocalizationRow = std::array<std::string, kLocalizationColumnCount>;

// Throws Failure naming `source` and the line for a wrong header, a wrong number of fields, an
// empty or repeated key or an unknown escape.
std::vector<LocalizationRow> ParseLocalizationTable(std::string_view text, const std::string& source);

}  // namespace Kelvaro::Roadvex
