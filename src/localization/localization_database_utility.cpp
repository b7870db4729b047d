/*
 * Turns a key into display text and writes translations back, through the connection that
 * DatabaseManager holds open. One table, kColumns, ties language codes to database columns and to
 * members of Localization; the row mapper, ColumnFor, Text and the insert of a new row read it, so
 * a new language goes there, in the struct and in LanguageCode. Setup must run before lookups for
 * the device's language to apply; until then the language is English. Lookups go from the chosen
 * language to English to the caller's default, and a Failure from the database ends in that
 * default.
 */
#include "localization/localization_database_utility.hpp"

#include <array>
#include <utility>

#include "localization/database_manager.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/preferences.hpp"

namespace Kelvaro::Roadvex {
using roadvex::platform::DbConnection;
using roadvex::platform::Failure;
using roadvex::platform::RowMapper;
using roadvex::platform::SystemLanguage;

namespace {

// The code and the column name differ for Chinese: zh-Hans is stored in column zhHans.
struct Column {
  const char* code;
  const char* name;
  std::string Localization::*member;
};

// Every language code with its column, in the table's order; "description" last.
constexpr std::array<Column, 13> kColumns{{
    {"en", "en", &Localization::en},         {"zh-Hans", "zhHans", &Localization::zhHans},
    {"zh-Hant", "zhHant", &Localization::zhHant}, {"fr", "fr", &Localization::fr},
    {"de", "de", &Localization::de},         {"it", "it", &Localization::it},
    {"ja", "ja", &Localization::ja},         {"ko", "ko", &Localization::ko},
    {"pt", "pt", &Localization::pt},         {"ru", "ru", &Localization::ru},
    {"es", "es", &Localization::es},         {"sv", "sv", &Localization::sv},
    {"description", "description", &Localization::description},
}};

// Built on the first call and reused. The key is mapped by hand because kColumns holds just the
// text columns.
const RowMapper<Localization>& mapper() {
  static const RowMapper<Localization> m = [] {
    RowMapper<Localization> r;
    r.field("key", &Localization::key);
    for (const Column& c : kColumns) r.field(c.name, c.member);
    return r;
  }();
  return m;
}

// Asks DatabaseManager at each call, so a reopened database is picked up; throws instead of
// returning null, which lets the lookups treat a closed database like a failed query.
DbConnection& connection() {
  DBInfo* db = DatabaseManager::LocalizationDB.get();
  if (!db || !db->connection) throw Failure("The localization database is not open");
  return *db->connection;
}

}  // namespace

void LocalizationDatabaseUtility::Setup() { language = GetCurrentDeviceLanguageCode(); }

std::string LocalizationDatabaseUtility::GetCurrentDeviceLanguageCode() {
  return LanguageCode(roadvex::platform::Device::systemLanguage());
}

std::string LocalizationDatabaseUtility::LanguageCode(SystemLanguage l) {
  switch (l) {
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified: return "zh-Hans";
    case SystemLanguage::ChineseTraditional: return "zh-Hant";
    case SystemLanguage::French: return "fr";
    case SystemLanguage::German: return "de";
    case SystemLanguage::Italian: return "it";
    case SystemLanguage::Japanese: return "ja";
    case SystemLanguage::Korean: return "ko";
    case SystemLanguage::Portuguese: return "pt";
    case SystemLanguage::Russian: return "ru";
    case SystemLanguage::Spanish: return "es";
    case SystemLanguage::Swedish: return "sv";
    default: return "en";
  }
}

std::optional<Localization> LocalizationDatabaseUtility::GetLocalizationForKey(const std::string& key) {
  auto rows = connection().queryTable(mapper(), "Localization", "key", key);
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

std::string LocalizationDatabaseUtility::GetLocalizedValue(const std::string& key,
                                                           const std::optional<std::string>& defaultEnglish) {
  if (key.empty()) return "";
  // A null default makes the missing key visible: play gives !play!. An empty default is kept as
  // it is.
  const std::string fallback = defaultEnglish ? *defaultEnglish : "!" + key + "!";
  std::optional<Localization> row;
  try {
    row = GetLocalizationForKey(key);
  } catch (const Failure&) {
    return fallback;
  }
  if (!row) return fallback;
  // The description column shares the table with the languages but is not used as display text, so
  // this setting yields English.
  std::string text = language == "description" ? "" : Text(*row, language);
  if (text.empty() && !row->en.empty()) return row->en;
  return text.empty() ? fallback : text;
}

void LocalizationDatabaseUtility::UpdateLocalization(const std::string& key, const std::string& languageCode,
                                                     const std::string& val) {
  try {
    // UPDATE changes nothing for a missing row, so one with empty texts is inserted first and read
    // back before going on.
    if (!GetLocalizationForKey(key)) {
      std::vector<std::string> names{"key"};
      std::vector<roadvex::platform::DbValue> values{key};
      for (const Column& c : kColumns) {
        names.emplace_back(c.name);
        values.emplace_back(std::string());
      }
      connection().insertMany("Localization", names, {values});
      if (!GetLocalizationForKey(key)) return;
    }
    const std::string column = ColumnFor(languageCode);
    if (column.empty()) return;
    // A column name cannot be a bound parameter; it comes from kColumns and is quoted, while the
    // value and key are bound.
    connection().execute("UPDATE Localization SET " + DbConnection::quoteName(column) + " = ? WHERE key = ?", {val, key});
  } catch (const Failure&) {
  }
}

void LocalizationDatabaseUtility::RestartAppWithLanguage(const std::string& languageCode) {
  roadvex::platform::Preferences::setString("language_test", languageCode);
  roadvex::platform::Preferences::setInt("GDPR", 0);
}

std::string LocalizationDatabaseUtility::ColumnFor(const std::string& languageCode) {
  for (const Column& c : kColumns)
    if (languageCode == c.code) return c.name;
  return "";
}

std::string LocalizationDatabaseUtility::Text(const Localization& row, const std::string& languageCode) {
  for (const Column& c : kColumns)
    if (languageCode == c.code) return row.*c.member;
  return "";
}

}  // namespace Kelvaro::Roadvex
