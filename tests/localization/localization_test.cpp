/*
 * Tests how translated texts are stored, found and shown, using real database files in temporary
 * folders. The fixture sets the package root, data folder, app version and system language to
 * known values. A database test then calls writePackage to build the packaged table and
 * InitiateDatabases to bring it into the data folder and choose the language, in that order,
 * before it looks up a text. The open database, the language and LocalizedValueSource are shared
 * by the whole process, so TearDown resets them between tests. The tests at the end need no
 * fixture: they cover upper-casing, the parser for tab-separated tables and the shipped
 * translation table.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "localization/database_manager.hpp"
#include "localization/localization_database_utility.hpp"
#include "localization/localization_table.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/preferences.hpp"
#include "platform/db/db_connection.hpp"
#include "platform/db/package_files.hpp"
#include "platform/ui/text_label.hpp"
#include "support/temp_dir.hpp"
#include "ui/localized_text.hpp"

namespace {
using namespace roadvex::platform;
using Kelvaro::Roadvex::DatabaseManager;
using Kelvaro::Roadvex::LocalizationDatabaseUtility;
using Kelvaro::Roadvex::LocalizedValueSource;

// A packaged table of two keys: "Play" (English and German only) and "Empty" (no text at all).
class LocalizationTest : public ::testing::Test {
 protected:
  roadvex::testing::TempDir data;
  roadvex::testing::TempDir package;
  // Read while the fixture is constructed, which is before SetUp replaces the root, so TearDown
  // can put the original back.
  std::filesystem::path packageRoot = PackageFiles::root();

  void SetUp() override {
    data.useAsDataFolder();
    PackageFiles::setRoot(package.path());
    // The start code compares this version with the stored "last_app_version" to decide whether
    // the copy in the data folder is still good.
    Device::overrideApplicationVersion("1.0");
    // Makes InitiateDatabases choose "de", so a lookup that wrongly stays on English shows up as
    // "Play" instead of "Spielen".
    Device::overrideSystemLanguage("de_DE.UTF-8");
  }
  // Runs before the TempDir members are destroyed, so the database is released while its folder
  // still exists. The language goes back to "en" because tests assign it directly.
  void TearDown() override {
    DatabaseManager::LocalizationDB.reset();
    LocalizedValueSource = nullptr;
    LocalizationDatabaseUtility::language = "en";
    PackageFiles::setRoot(packageRoot);
    Device::overrideSystemLanguage("en_US");
  }
  // Can be called again within a test to play the part of a newer package. The old file is removed
  // first, since CREATE TABLE would fail on a table that already exists.
  void writePackage(const std::string& germanPlay = "Spielen") {
    std::error_code ec;
    std::filesystem::remove(package / DatabaseManager::kPackagedFile, ec);
    DbConnection db(package / DatabaseManager::kPackagedFile);
    std::string columns;
    // Puts a comma before each column except the first, the one moment when columns is still
    // empty.
    for (const char* c : Kelvaro::Roadvex::kLocalizationColumns) columns += std::string(columns.empty() ? "" : ",") + c + " TEXT";
    db.execute("CREATE TABLE Localization (" + columns + ")");
    // Text can be absent in two ways here: fr holds an empty string, while the columns not listed
    // hold NULL. The lookup has to treat both as no translation.
    db.execute("INSERT INTO Localization (key, en, de, fr) VALUES ('Play', 'Play', ?, '')", {germanPlay});
    db.execute("INSERT INTO Localization (key, en) VALUES ('Empty', '')");
  }
  // Leaving out the fallback is not the same as passing an empty one: without it, an unknown key
  // comes back between exclamation marks.
  std::string value(const std::string& key, std::optional<std::string> fallback = std::nullopt) {
    return LocalizationDatabaseUtility::GetLocalizedValue(key, fallback);
  }
};

TEST_F(LocalizationTest, LookupFallsBackToEnglishThenToTheDefault) {
  writePackage();
  DatabaseManager::InitiateDatabases();
  EXPECT_EQ(LocalizationDatabaseUtility::language, "de");
  EXPECT_EQ(value("Play", "x"), "Spielen");
  // Assigning the language takes effect on the next lookup, with no new InitiateDatabases call.
  LocalizationDatabaseUtility::language = "fr";
  EXPECT_EQ(value("Play", "x"), "Play") << "an empty French text falls back to English";
  // The French column is NULL and the English one is empty, so both steps fail and the caller's
  // default is used.
  EXPECT_EQ(value("Empty", "Default"), "Default");
  EXPECT_EQ(value("Missing", "Default"), "Default");
  // With no default to show, the key itself appears as "!Foo!", which makes a forgotten entry
  // visible on screen.
  EXPECT_EQ(value("Foo"), "!Foo!");
  // An empty key gives an empty text at once, even though a default was passed.
  EXPECT_EQ(value("", "anything"), "");
  LocalizationDatabaseUtility::language = "xx";
  EXPECT_EQ(value("Play", "x"), "Play") << "an unknown code reads as empty, then English";
}

// The device language is read on each call, so the loop can change it without opening a database.
// Taiwan and Hong Kong give traditional Chinese, while a bare "zh" gives simplified. Languages
// without a translation, such as Dutch, and the "C" locale end up as "en".
TEST_F(LocalizationTest, SystemLanguagesMapToTheTwelveCodes) {
  struct Case {
    const char* locale;
    const char* code;
  };
  for (const Case& c : {Case{"zh_TW.UTF-8", "zh-Hant"}, Case{"zh_HK", "zh-Hant"}, Case{"zh_CN.UTF-8", "zh-Hans"},
                        Case{"zh", "zh-Hans"}, Case{"nl_NL.UTF-8", "en"}, Case{"de_AT", "de"}, Case{"fr_CA", "fr"},
                        Case{"ja_JP", "ja"}, Case{"ko_KR", "ko"}, Case{"pt_BR", "pt"}, Case{"ru_RU", "ru"}, Case{"es_MX", "es"},
                        Case{"sv_SE", "sv"}, Case{"it_IT", "it"}, Case{"C", "en"}}) {
    Device::overrideSystemLanguage(c.locale);
    EXPECT_EQ(LocalizationDatabaseUtility::GetCurrentDeviceLanguageCode(), c.code) << c.locale;
  }
}

TEST_F(LocalizationTest, UpdatesStoreQuotesAndAddMissingKeys) {
  writePackage();
  DatabaseManager::InitiateDatabases();
  // The apostrophe would end an SQL string early if the text were pasted into the statement, so
  // this proves that it is stored intact.
  LocalizationDatabaseUtility::UpdateLocalization("Play", "fr", "Jouer l'été");
  // The key is not in the table yet, so this call has to insert a row; the next one must fill
  // another column of that same row.
  LocalizationDatabaseUtility::UpdateLocalization("New", "zh-Hant", "開始");
  LocalizationDatabaseUtility::UpdateLocalization("New", "description", "a note");
  // A code that names no column is ignored without an exception and without harming the row.
  LocalizationDatabaseUtility::UpdateLocalization("New", "xx", "ignored");
  auto play = LocalizationDatabaseUtility::GetLocalizationForKey("Play");
  auto added = LocalizationDatabaseUtility::GetLocalizationForKey("New");
  ASSERT_TRUE(play && added);
  EXPECT_EQ(play->fr, "Jouer l'été");
  EXPECT_EQ(added->zhHant, "開始");
  EXPECT_EQ(added->description, "a note");
  // A language that was never written for a new key reads as an empty string.
  EXPECT_EQ(added->en, "");
}

TEST_F(LocalizationTest, TheCopyIsReplacedOnlyWhenTheVersionChanges) {
  writePackage("Spielen");
  DatabaseManager::InitiateDatabases();
  EXPECT_TRUE(DatabaseManager::LocalizationDB->isNew);
  EXPECT_EQ(Preferences::getString("last_app_version"), "1.0");
  // Changes the copy in the data folder and not the package, so "Los" later shows that the copy
  // survived and "Spiel starten" that it was replaced.
  LocalizationDatabaseUtility::UpdateLocalization("Play", "de", "Los");
  writePackage("Spiel starten");

  // Imitates a new launch: the open database is dropped first, so InitiateDatabases has to go
  // through its version check and open the file again.
  auto restart = [] {
    DatabaseManager::LocalizationDB.reset();
    DatabaseManager::InitiateDatabases();
  };
  restart();
  EXPECT_FALSE(DatabaseManager::LocalizationDB->isNew);
  EXPECT_EQ(value("Play"), "Los") << "the same version keeps the copy";
  Device::overrideApplicationVersion("1.1");
  restart();
  EXPECT_TRUE(DatabaseManager::LocalizationDB->isNew);
  EXPECT_EQ(value("Play"), "Spiel starten") << "an update brings the packaged texts";
  EXPECT_EQ(Preferences::getString("last_app_version"), "1.1");
  EXPECT_TRUE(std::filesystem::exists(data / DatabaseManager::kPersistentFile));
}

TEST_F(LocalizationTest, WithoutAPackageTheDefaultsShowAndADamagedCopyIsRepaired) {
  DatabaseManager::InitiateDatabases();
  EXPECT_EQ(value("Play", "Play"), "Play");
  // The function used by the UI must agree with the direct lookup when there is no table to read.
  EXPECT_EQ(Kelvaro::Roadvex::LocalizedValue("Play", "Play"), "Play");
  writePackage();
  // The database is released before its file is overwritten, so the next start has to read the
  // damaged bytes from disk.
  DatabaseManager::LocalizationDB.reset();
  data.write(DatabaseManager::kPersistentFile, std::string(3000, '#'));
  DatabaseManager::InitiateDatabases();
  EXPECT_EQ(value("Play", "x"), "Spielen");
}

TEST_F(LocalizationTest, RestartWithLanguageOnlyStoresTheChoice) {
  LocalizationDatabaseUtility::language = "de";
  LocalizationDatabaseUtility::RestartAppWithLanguage("ja");
  EXPECT_EQ(Preferences::getString("language_test"), "ja");
  // The default of 5 would come back if nothing were stored, so 0 shows that a value was written.
  EXPECT_EQ(Preferences::getInt("GDPR", 5), 0);
  // The running app keeps its language; the new choice is only in the preferences.
  EXPECT_EQ(LocalizationDatabaseUtility::language, "de");
}

TEST_F(LocalizationTest, LabelsTakeTheirTextWhenTheyStart) {
  writePackage();
  DatabaseManager::InitiateDatabases();
  Engine engine;
  SceneObject* o = engine.createObject("Label");
  auto* label = o->addComponent<TextLabel>();
  Kelvaro::Roadvex::Localize(label, "Play", "Play");
  EXPECT_EQ(label->text, "PLAY") << "the English text until the label starts";
  // The first frame starts the label, and that is when the German text replaces the English one,
  // again in capitals.
  engine.runFrame(1.0f / 60);
  EXPECT_EQ(label->text, "SPIELEN");
  EXPECT_TRUE(label->autoSize) << "a translation that is longer shrinks to fit";
  engine.shutdown();
}

// Upper-casing byte by byte would miss "ä" and the Cyrillic letters, which take two bytes each in
// UTF-8. Japanese has no case and must pass unchanged, as must the "{0}" placeholder.
TEST(UpperCaseTest, FollowsTheUnicodeCaseMapping) {
  using Kelvaro::Roadvex::UpperCase;
  EXPECT_EQ(UpperCase("Nächstes Level"), "NÄCHSTES LEVEL");
  EXPECT_EQ(UpperCase("Уровень пройден!"), "УРОВЕНЬ ПРОЙДЕН!");
  EXPECT_EQ(UpperCase("¡Nivel completado!"), "¡NIVEL COMPLETADO!");
  EXPECT_EQ(UpperCase("ステージクリア！"), "ステージクリア！");
  EXPECT_EQ(UpperCase("Niveau {0}"), "NIVEAU {0}");
}

TEST(LocalizationTableTest, ReadsRowsAndEscapes) {
  const std::string header = "key\ten\tzhHans\tzhHant\tfr\tde\tit\tja\tko\tpt\tru\tes\tsv\tdescription\n";
  // The comment and the blank line before the header are skipped, and the header is not returned
  // as a row. The doubled backslashes put a literal \n and \t into the table, which the parser
  // turns into a line break and a tab. The closing \r must not end up in the last field.
  auto rows = Kelvaro::Roadvex::ParseLocalizationTable(
      "# comment\n\n" + header + "A\tTwo\\nlines\t\t\t\t\t\t\t\t\t\t\t\tTab\\there \\\\\r\n", "t.tsv");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "Two\nlines");
  EXPECT_EQ(rows[0][13], "Tab\there \\");
}

TEST(LocalizationTableTest, BadTablesNameTheLine) {
  const std::string header = "key\ten\tzhHans\tzhHant\tfr\tde\tit\tja\tko\tpt\tru\tes\tsv\tdescription\n";
  const std::string row = "K\t\t\t\t\t\t\t\t\t\t\t\t\t\n";
  struct Case {
    std::string text;
    const char* message;
  };
  for (const Case& c : {Case{"", "no header"}, Case{"key\ten\n", "t.tsv:1: the header"},
                        Case{header + "K\ta\n", "t.tsv:2: 2 fields"}, Case{header + row + row, "t.tsv:3: key 'K' appears twice"},
                        Case{header + "\t\t\t\t\t\t\t\t\t\t\t\t\t\n", "t.tsv:2: empty key"},
                        Case{header + "K\t\\q\t\t\t\t\t\t\t\t\t\t\t\t\n", "t.tsv:2: unknown escape"}}) {
    try {
      Kelvaro::Roadvex::ParseLocalizationTable(c.text, "t.tsv");
      // Reached only when the parser did not throw, so a table that is wrongly accepted fails the
      // test.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The shipped translations: every key has a text in each of the twelve languages, and keys that
// format a number keep the placeholder.
TEST(ShippedTranslations, EveryKeyIsTranslatedIntoEveryLanguage) {
  const auto path = roadvex::testing::sourceDir() / "assets/localization/Localization.tsv";
  auto text = readWholeFile(path);
  ASSERT_TRUE(text) << path;
  auto rows = Kelvaro::Roadvex::ParseLocalizationTable(*text, path.string());
  // Guards against a nearly empty file, for which the loop below would pass with little or nothing
  // to check.
  EXPECT_GE(rows.size(), 30u);
  for (const auto& r : rows) {
    // The English text decides: if it has "{0}", each translation must have it, and if not, none
    // may. Either mismatch would break a formatted number.
    const bool placeholder = r[1].find("{0}") != std::string::npos;
    // Column 0 is the key and 13 the note for translators, so 1 to 12 are the languages.
    for (std::size_t i = 1; i <= 12; ++i) {
      EXPECT_FALSE(r[i].empty()) << r[0] << " in " << Kelvaro::Roadvex::kLocalizationColumns[i];
      EXPECT_EQ(r[i].find("{0}") != std::string::npos, placeholder) << r[0] << " in " << Kelvaro::Roadvex::kLocalizationColumns[i];
    }
    EXPECT_FALSE(r[13].empty()) << r[0] << " needs a note for translators";
  }
}

}  // namespace
