// Every localized label of every screen, in each of the twelve languages, from the packaged
// translation database: the label shows the translation and the text fits inside its rectangle.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "interface_fixture.hpp"
#include "localization/database_manager.hpp"
#include "localization/localization_database_utility.hpp"
#include "ui/localized_text.hpp"

namespace roadvex::testing_ui {
namespace {
using namespace Kelvaro::Roadvex;

// Runs one test body per system language code. The database handle, the value source, the chosen
// language and the device language are all static, so they outlive a single run and have to be put
// back by hand.
class LocalizedScreens : public EngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Without these resets the next language could start with the connection and language of the one
  // before it. The last two lines put English back for tests that never choose a language.
  void TearDown() override {
    EngineTest::TearDown();
    DatabaseManager::LocalizationDB.reset();
    LocalizedValueSource = nullptr;
    LocalizationDatabaseUtility::language = "en";
    Device::overrideSystemLanguage("en_US");
  }
  // Walks the tree depth first, the object itself before its children. Inactive objects are
  // collected too, so callers that care about visibility must test it themselves.
  template <class T>
  static void collect(SceneObject& o, std::vector<T*>& out) {
    if (auto* t = o.getComponent<T>()) out.push_back(t);
    for (Transform* c : o.transform().children()) collect(c->object(), out);
  }
  // A label that does not wrap is measured with a wrap width of 0, so a long text shows up as too
  // wide; a wrapping label is held to its width and shows up as too tall. Half a unit is
  // tolerated: in a width of 100, a text of 100.4 passes and one of 100.6 fails.
  static void expectFits(TextLabel* label, const std::string& language) {
    const Rect r = label->rectTransform()->rect();
    const TextLayout layout = layoutText(label->text, label->resolvedFontSize(), label->wrap ? r.width : 0, label->richText);
    EXPECT_LE(layout.width, r.width + 0.5f) << label->object().name() << " '" << label->text << "' overflows in " << language;
    EXPECT_LE(layout.height, r.height + 0.5f) << label->object().name() << " '" << label->text << "' overflows in " << language;
  }
};

TEST_P(LocalizedScreens, EveryLabelShowsItsLanguageAndFits) {
  // Set before the database manager and the interface exist, so that whatever reads the device
  // language during set-up already sees this one.
  Device::overrideSystemLanguage(GetParam());
  SceneObject* gm = engine().createObject("GameManager");
  gm->addComponent<ZelGameManager>()->managersRoot = engine().createObject("Managers", &gm->transform());
  engine().createObject("DatabaseManager", &engine().findObject("Managers")->transform())->addComponent<DatabaseManager>();
  roadvex::app::buildGameInterface(engine());
  frame();
  ASSERT_TRUE(DatabaseManager::LocalizationDB && DatabaseManager::LocalizationDB->connection);
  // Read back from the utility because the database uses its own codes: the parameter is "en_US",
  // while the comparison further down is with "en".
  const std::string language = LocalizationDatabaseUtility::language;
  // Opens the screens together, whatever the game state, since labels under an inactive parent are
  // skipped below. A name that is not found is passed over.
  for (const char* screen : {"TitleLoadingScreenContainer", "StartScreenContainer", "GameScreenContainer",
                             "LevelCompletedScreenContainer", "LevelFailedScreenContainer", "SettingsScreenContainer",
                             "CompletedLeaderboard", "CompletedLeaderboardNoConnection", "AdminButton"})
    if (SceneObject* o = find(screen)) o->setActive(true);
  frame();
  frame();

  std::vector<LocalizedText*> texts;
  for (SceneObject* root : engine().rootObjects()) collect(*root, texts);
  // A lower bound, because the loop below would pass without checking anything if the list were
  // empty.
  ASSERT_GE(texts.size(), 25u);
  std::set<std::string> keys;
  int differentFromEnglish = 0;
  for (LocalizedText* t : texts) {
    TextLabel* label = t->object().getComponent<TextLabel>();
    ASSERT_TRUE(label) << t->key;
    auto row = LocalizationDatabaseUtility::GetLocalizationForKey(t->key);
    ASSERT_TRUE(row) << "no translation row for " << t->key;
    const std::string want = LocalizationDatabaseUtility::Text(*row, language);
    ASSERT_FALSE(want.empty()) << t->key << " in " << language;
    // The row and its text are required even for hidden labels; only the comparison with the
    // displayed text needs an active one.
    if (!t->object().activeInHierarchy()) continue;
    keys.insert(t->key);
    EXPECT_EQ(label->text, t->upperCase ? UpperCase(want) : want) << t->key;
    // Adds 1 for a label that differs from English. The English text gets the same upper-casing,
    // so a change of case alone does not count.
    differentFromEnglish += label->text != (t->upperCase ? UpperCase(row->en) : row->en);
  }
  // Texts set by the screens themselves (level number, settings switches) fit too.
  std::vector<TextLabel*> labels;
  for (SceneObject* root : engine().rootObjects()) collect(*root, labels);
  for (TextLabel* label : labels)
    if (label->object().activeInHierarchy() && !label->text.empty()) expectFits(label, language);
  EXPECT_GE(keys.size(), 15u);
  if (language != "en") {
    // Seventy percent in whole numbers: with 15 keys the right side is 105, so 11 differing labels
    // (110) pass and 10 (100) do not. The slack leaves room for words that are the same in both
    // languages.
    EXPECT_GE(differentFromEnglish * 10, static_cast<int>(keys.size()) * 7) << language;
  }
}

INSTANTIATE_TEST_SUITE_P(TwelveLanguages, LocalizedScreens,
                         ::testing::Values("en_US", "zh_CN", "zh_TW", "fr_FR", "de_DE", "it_IT", "ja_JP", "ko_KR",
                                           "pt_BR", "ru_RU", "es_ES", "sv_SE"));

}  // namespace
}  // namespace roadvex::testing_ui
