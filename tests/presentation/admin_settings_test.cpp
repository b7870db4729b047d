/*
 * Operates the admin settings screen as a user would, by typing into rows and tapping buttons, and
 * checks the labels, the stored preferences and the objects that react. Each row holds a value and
 * a flag telling whether it overrides the default. The theme row also controls others: choosing a
 * theme drops the overrides of the four colour rows that a theme defines. Values persist in the
 * preferences, which is how a rebuilt screen finds them again. The first two tests cover the theme
 * pictures that the screen displays.
 */
#include "presentation_fixture.hpp"

#include "game/zel_game_manager.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/sprites.hpp"
#include "presentation/hide_ui.hpp"
#include "presentation/optimize_fps.hpp"
#include "presentation/theme_pictures.hpp"
#include "ui/tutorial_hand_script.hpp"

namespace roadvex::testing_presentation {
namespace {

// Gives each test a freshly built admin screen.
class AdminTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    admin = makeAdminScreen();
  }
  // Typing takes two steps: the text is put into the field, then the row is told about it. The row
  // reads the field in the second step.
  void type(AdminButtonScript* row, const std::string& text) {
    row->field->setText(text);
    row->InputFieldChanged();
  }
  // Not owned: the screen belongs to the engine, and the pointer dangles once its object has been
  // destroyed.
  AdminSettingsScreen* admin = nullptr;
};

TEST_F(AdminTest, TheThemePackHasWarmAndColdThemesWithPictures) {
  const auto& themes = colors->themePack.themeList;
  ASSERT_GE(themes.size(), 6u);
  EXPECT_TRUE(std::any_of(themes.begin(), themes.end(), [](const Theme& t) { return t.isCold; }));
  EXPECT_TRUE(std::any_of(themes.begin(), themes.end(), [](const Theme& t) { return !t.isCold; }));
  // Each theme needs both pictures whatever its own isCold says, because the cold row can switch
  // any theme to the other one.
  for (const Theme& t : themes) {
    EXPECT_NE(SpriteLibrary::get(t.path + "_warm"), nullptr) << t.title;
    EXPECT_NE(SpriteLibrary::get(t.path + "_cold"), nullptr) << t.title;
  }
}

// Each scene registers the pictures again: the same colours give the picture drawn before, a
// changed colour a new picture.
TEST_F(AdminTest, RegisteringThemePicturesAgainRedrawsOnlyChangedThemes) {
  // A copy, so the colour change below does not reach the pack used by the scene. The references
  // point into this copy and stay valid because its list is edited in place and never resized.
  ThemePack pack = colors->themePack;
  ASSERT_GE(pack.themeList.size(), 2u);
  const Theme& first = pack.themeList[0];
  const Theme& second = pack.themeList[1];
  // Keeps hold of the old picture, whose pixels are compared after its name has been given to a
  // new one.
  auto before = SpriteLibrary::get(first.path + "_warm");
  RegisterThemePictures(pack);
  EXPECT_EQ(SpriteLibrary::get(first.path + "_warm"), before);

  auto secondBefore = SpriteLibrary::get(second.path + "_cold");
  pack.themeList[0].pathColor = Color{0.1f, 0.9f, 0.2f, 1};
  RegisterThemePictures(pack);
  auto redrawn = SpriteLibrary::get(first.path + "_warm");
  ASSERT_NE(redrawn, before);
  // Matching a fresh drawing of the changed theme shows that the new colour was really used; a new
  // object alone would not prove that.
  EXPECT_EQ(redrawn->texture->pixels, DrawThemePicture(pack.themeList[0], false)->texture->pixels);
  EXPECT_NE(redrawn->texture->pixels, before->texture->pixels);
  EXPECT_EQ(SpriteLibrary::get(second.path + "_cold"), secondBefore);
}

TEST_F(AdminTest, TypingAColourIntoARowThatIsNotOverriddenOverridesItOnlyWhenTheColourChanges) {
  AdminButtonScript* row = admin->playerColorButton.get();
  // Starting from white guarantees that the typed red is a change.
  row->SetColor(Color::white());
  type(row, "ff0000");
  EXPECT_TRUE(row->Changed());
  // Input in lower case and without a hash is accepted; the stored form is upper case.
  EXPECT_EQ(row->ColorString(), "FF0000");
  // The keys join the row's setting name, PlayerColor, with the endings Color and Changed.
  EXPECT_EQ(Preferences::getString("PlayerColorColor"), "FF0000");
  EXPECT_EQ(Preferences::getInt("PlayerColorChanged"), 1);
  EXPECT_EQ(row->fieldImage->color, Color(1, 0, 0, 1));

  AdminButtonScript* enemy = admin->enemyColorButton.get();
  const std::string before = enemy->ColorString();
  // Typing the colour already shown must not create an override, or the row would stop following
  // its default.
  type(enemy, before);
  EXPECT_FALSE(enemy->Changed());
}

TEST_F(AdminTest, AnUnreadableColourBecomesTransparentBlackAndOverridesTheRow) {
  AdminButtonScript* row = admin->sandColorButton.get();
  type(row, "not a colour");
  EXPECT_TRUE(row->Changed());
  // The text has six digits and no alpha, so transparency does not show here.
  EXPECT_EQ(row->ColorString(), "000000");
  EXPECT_EQ(Preferences::getString("SandColorColor"), "000000");
}

TEST_F(AdminTest, QualityButtonsWalkTheLevelsInBothDirections) {
  std::vector<int> next, previous;
  for (int i = 0; i < 3; ++i) {
    admin->NextQualityButtonTapped();
    next.push_back(admin->QualityIndex());
  }
  for (int i = 0; i < 3; ++i) {
    admin->PreviousQualityButtonTapped();
    previous.push_back(admin->QualityIndex());
  }
  // The index runs 0 High, 1 Medium, 2 Low. Next counts down and wraps from 0 to 2, while previous
  // counts up.
  EXPECT_EQ(next, (std::vector<int>{2, 1, 0}));      // High -> Low -> Medium -> High
  EXPECT_EQ(previous, (std::vector<int>{1, 2, 0}));  // High -> Medium -> Low -> High
  // The level is back where it began, yet the row still counts as overridden: the taps decide
  // that, not a difference in value.
  EXPECT_TRUE(admin->qualityButton->Changed());
  EXPECT_EQ(admin->qualityButton->label->text, "QUALITY: High");
}

TEST_F(AdminTest, ANewThemeClearsTheFourThemeColourOverridesAndShowsItsColours) {
  // The player colour is typed as well, to show that an override outside the theme's four rows
  // survives.
  for (AdminButtonScript* row : {admin->sandColorButton.get(), admin->topColorButton.get(), admin->bottomColorButton.get(),
                                 admin->frameColorButton.get(), admin->playerColorButton.get()})
    type(row, "123456");
  admin->NextThemeButtonTapped();
  const Theme& theme = colors->themePack.themeList[1];
  EXPECT_EQ(admin->ThemeIndex(), 1);
  EXPECT_EQ(admin->themeButton->label->text, "THEME: " + theme.title);
  EXPECT_FALSE(admin->sandColorButton->Changed());
  EXPECT_FALSE(admin->topColorButton->Changed());
  EXPECT_FALSE(admin->bottomColorButton->Changed());
  EXPECT_FALSE(admin->frameColorButton->Changed());
  EXPECT_TRUE(admin->playerColorButton->Changed());
  EXPECT_EQ(admin->sandColorButton->Color(), theme.sandColor);
  EXPECT_EQ(admin->topColorButton->Color(), theme.backgroundColor1);
  EXPECT_EQ(admin->frameColorButton->Color(), theme.frameColor);
  // Previous from the first theme wraps to the last.
  admin->PreviousThemeButtonTapped();
  // The tap before led from 1 to 0; this one leaves the first theme and wraps.
  admin->PreviousThemeButtonTapped();
  EXPECT_EQ(admin->ThemeIndex(), static_cast<int>(colors->themePack.themeList.size()) - 1);
}

TEST_F(AdminTest, TheColdRowTurnsAWarmThemeColdAndLoadsItsColdPicture) {
  const Theme& warm = colors->themePack.themeList[0];
  // The label and picture checks below assume a warm first theme, so the test stops here if the
  // pack is reordered.
  ASSERT_FALSE(warm.isCold);
  EXPECT_EQ(admin->coldButton->label->text, "WARM");
  EXPECT_EQ(admin->sandImage->sprite->name, warm.path + "_warm");
  admin->ButtonTapped(admin->coldButton.get());
  EXPECT_EQ(admin->coldButton->label->text, "COLD");
  // The picture follows the row's setting while the theme itself remains warm.
  EXPECT_EQ(admin->sandImage->sprite->name, warm.path + "_cold");
}

TEST_F(AdminTest, ResetAllTurnsTheTutorialHandOffAndHidesIt) {
  SceneObject* handObject = engine->createObject("Hand");
  auto* hand = handObject->addComponent<TutorialHandScript>();
  hand->hand.reset(Ui::createImage("HandPicture", handObject->transform(), "hand"));
  frame();
  // Two taps bring the hand to Always, so the reset has a visible state to undo.
  admin->NextTutorialButtonTapped();
  admin->NextTutorialButtonTapped();
  EXPECT_EQ(hand->state, TutHandState::Always);
  EXPECT_EQ(admin->tutorialButton->label->text, "Hand:Always");
  admin->ResetAllButtonTapped();
  EXPECT_EQ(hand->state, TutHandState::Off);
  EXPECT_FALSE(hand->HandVisible());
  for (AdminButtonScript* row : admin->Rows()) EXPECT_FALSE(row->Changed()) << row->settingName;
}

TEST_F(AdminTest, OverridesSurviveARestart) {
  type(admin->playerColorButton.get(), "00FF00");
  admin->NextThemeButtonTapped();
  admin->ButtonTapped(admin->UIButton.get());
  // Flush before reload: reloading replaces the values in memory with the stored ones, so the test
  // proves that they were written out.
  Preferences::flush();
  Preferences::reload();
  // The old screen goes before the new one is built, as in a real restart. From here on admin must
  // not be used.
  engine->destroyImmediately(&admin->object());
  AdminSettingsScreen* again = makeAdminScreen();
  EXPECT_TRUE(again->playerColorButton->Changed());
  EXPECT_EQ(again->playerColorButton->Color(), Color(0, 1, 0, 1));
  EXPECT_EQ(again->ThemeIndex(), 1);
  // Asked of the class and not of a screen, so other objects can check the setting without holding
  // one.
  EXPECT_TRUE(AdminSettingsScreen::UI_is_turned_off());
  EXPECT_EQ(again->UIButton->label->text, "UI HIDDEN");
}

TEST_F(AdminTest, HideUiFollowsTheInterfaceRowAtEveryLevelStart) {
  SceneObject* panel = engine->createObject("Panel");
  auto* group = panel->addComponent<CanvasGroup>();
  panel->addComponent<HideUI>();
  frame();
  admin->ButtonTapped(admin->UIButton.get());
  EXPECT_EQ(group->alpha, 1.0f);  // only a level start applies it
  ZelGameManager::OnLevelStart();
  EXPECT_EQ(group->alpha, 0.0f);
  // Resetting the row also waits for the next level start before the panel returns.
  admin->ResetButtonTapped(admin->UIButton.get());
  ZelGameManager::OnLevelStart();
  EXPECT_EQ(group->alpha, 1.0f);
}

}  // namespace
}  // namespace roadvex::testing_presentation
