// Keys and controller buttons press the screen's own buttons, and only the one on show.
#include <string>
#include <vector>

#include "interface_fixture.hpp"
#include "platform/core/delegate.hpp"
#include "ui/settings_screen.hpp"
#include "ui/start_screen.hpp"

namespace roadvex::testing_ui {
namespace {
using Kelvaro::Roadvex::GameState;

// Listens to the static click event and records button names, so the tests see which button a key
// really pressed and not just its effect.
class ShortcutsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    Button::onAnyClick += Delegate<void(const std::string&)>::bind<&ShortcutsTest::Clicked>(this);
  }
  void TearDown() override {
    // An equal delegate, bound to the same method and object, takes the subscription out again.
    // The event is static and would otherwise keep a pointer to a fixture that is gone.
    Button::onAnyClick -= Delegate<void(const std::string&)>::bind<&ShortcutsTest::Clicked>(this);
    InterfaceTest::TearDown();
  }
  void Clicked(const std::string& name) { clicks.push_back(name); }
  // A key or a controller button pressed for one frame; returns the buttons it clicked.
  std::vector<std::string> press(void (*down)(std::string_view), void (*up)(std::string_view), const char* name) {
    // Makes the returned list hold the clicks of this press alone.
    clicks.clear();
    down(name);
    // The key has to be down during a whole frame; feeding down and up together could leave
    // nothing for that frame to see.
    frame();
    up(name);
    // Lets the release be processed too, so that pressing the same key next time counts as a new
    // press.
    frame();
    return clicks;
  }
  // Keyboard and controller differ only in the pair of feed functions passed on, so both follow
  // the same timing.
  std::vector<std::string> key(const char* name) { return press(&Input::feedKeyDown, &Input::feedKeyUp, name); }
  std::vector<std::string> pad(const char* name) { return press(&Input::feedButtonDown, &Input::feedButtonUp, name); }
  using Names = std::vector<std::string>;
  Names clicks;
};

TEST_F(ShortcutsTest, EnterSpaceAndPadAPressTheMainButtonOfTheScreenOnShow) {
  EXPECT_EQ(key("Escape"), Names{}) << "the start screen has no back button";
  EXPECT_EQ(key("Return"), Names{"StartButton"});
  // The click went through to the game, so the next key meets the playing state.
  EXPECT_EQ(gm->State(), GameState::Playing);
  EXPECT_EQ(key("Space"), Names{}) << "nothing to press while playing";
  gm->LevelFailed();
  // Time for the failed screen to come up before its button is pressed.
  run(0.5f);
  EXPECT_EQ(pad("A"), Names{"RetryButton"});
  gm->LevelCompleted();
  run(0.5f);
  EXPECT_EQ(key("Space"), Names{"NextLevelButton"});
}

TEST_F(ShortcutsTest, EscapeAndPadBGoBack) {
  gm->OpenSettings();
  frame();
  // The start button still exists behind the settings, so an empty list also shows that a button
  // not on show is left alone.
  EXPECT_EQ(key("Return"), Names{}) << "the settings have no main button";
  EXPECT_EQ(key("Escape"), Names{"CloseSettingsButton"});
  EXPECT_EQ(gm->State(), GameState::MainMenu);
  gm->StartLevel();
  frame();
  EXPECT_EQ(pad("B"), Names{"HomeButton"});
}

// Off looks off: the switch's face turns grey with its cross.
TEST_F(InterfaceTest, ASwitchTurnedOffLooksOff) {
  auto* settings = Kelvaro::Roadvex::SettingsScreen::Instance();
  // Kept across both taps, since the switch recolours this image in place.
  Image* face = find("MusicButton")->getComponent<Image>();
  EXPECT_EQ(face->color, settings->switchOnColor);
  // Music is on at first, so this tap switches it off and the second one brings the colour back.
  settings->MusicButtonTapped();
  EXPECT_EQ(face->color, settings->switchOffColor);
  EXPECT_EQ(find("MusicButtonShadow")->getComponent<Image>()->color, settings->switchOffShadow);
  EXPECT_EQ(settings->musicIcon->sprite->name, "cross");
  settings->MusicButtonTapped();
  EXPECT_EQ(face->color, settings->switchOnColor);
}

// A price the player cannot pay reads clearly against its button: contrast 4.5:1 or more.
TEST_F(InterfaceTest, AnUnaffordablePriceIsReadableOnItsButton) {
  // Level and coins are stored first because the panel takes its prices and colours from them only
  // when it is updated. With 10 coins the speed upgrade is out of reach, which the last line
  // confirms.
  Kelvaro::Roadvex::ZelPlayerData::setLevel(2);
  Kelvaro::Roadvex::ZelPlayerData::setCoins(10);
  Kelvaro::Roadvex::StartScreen::Instance()->UpdateUpgradePanel();
  // Relative luminance: each channel is turned into linear light before weighting, because stored
  // values are not proportional to brightness. A mid grey of 0.5 becomes ((0.5 + 0.055) /
  // 1.055)^2.4, about 0.21. Alpha is ignored.
  auto luminance = [](Color c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  const Color text = find("BuySpeedButtonLabel")->getComponent<TextLabel>()->color;
  const Color face = find("BuySpeedButton")->getComponent<Image>()->color;
  const float a = luminance(text), b = luminance(face);
  // The lighter colour goes on top, so the ratio is the same for dark on light and light on dark.
  // Equal colours give 1, black on white gives 1.05 / 0.05 = 21.
  EXPECT_GE((std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f), 4.5f);
  EXPECT_FALSE(find("BuySpeedButton")->getComponent<Button>()->isInteractable());
}

}  // namespace
}  // namespace roadvex::testing_ui
