#pragma once
// Text lookup in the localization database: the language picked from the system language once,
// the row for a key read with the key as a bound parameter, and the fall-backs to English and to
// the caller's default.
#include <optional>
#include <string>

#include "platform/core/device.hpp"

namespace Kelvaro::Roadvex {

// One row of table Localization.
struct Localization {
  std::string key, en, zhHans, zhHant, fr, de, it, ja, ko, pt, ru, es, sv, description;
};

class LocalizationDatabaseUtility {
 public:
  static inline std::string language = "en";

  static void Setup();
  static std::string GetCurrentDeviceLanguageCode();
  static std::string LanguageCode(roadvex::platform::SystemLanguage systemLanguage);

  // The first row whose key equals `key`; none when there is no such row. Throws Failure when the
  // database is not open or has no table.
  static std::optional<Localization> GetLocalizationForKey(const std::string& key);
  // The text in `language`, else English, else the default ("!key!" when absent). A database that
  // cannot answer counts as having no row.
  static std::string GetLocalizedValue(const std::string& key, const std::optional<std::string>& defaultEnglish);
  // Writes one translation (a maintenance operation); errors are swallowed.
  static void UpdateLocalization(const std::string& key, const std::string& languageCode, const std::string& val);
  // Stores the code under "language_test" and sets "GDPR" to 0; changes nothing else.
  static void RestartAppWithLanguage(const std::string& languageCode);

  // The column holding `languageCode` ("description" included); empty for an unknown code.
  static std::string ColumnFor(const std::string& languageCode);
  // That column's text in `row`; empty for an unknown code.
  static std::string Text(const Localization& row, const std::string& languageCode);
};

}  // namespace Kelvaro::Roadvex
