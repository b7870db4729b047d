/*
 * Flips the sound, music and vibration switches and follows each change to the label, the audio
 * mixer snapshot and the stored preferences. Sound and music together select one of four
 * snapshots, so the mixer's current snapshot is the quickest sign of the combined state.
 * Preferences are then read from disk again and the screen is set up a second time to show that it
 * rebuilds itself from them. The progress bar tests at the end are independent and need only a
 * bare canvas.
 */
#include <string>
#include <vector>

#include "interface_fixture.hpp"
#include "platform/core/preferences.hpp"
#include "ui/settings_screen.hpp"
#include "ui/zel_progress_bar.hpp"

namespace roadvex::testing_ui {
namespace {
using namespace Kelvaro::Roadvex;

// A missing snapshot becomes a readable name, so a comparison fails with a message and does not
// crash on null.
std::string snapshotName() {
  const AudioMixerSnapshot* s = AudioMixer::main().currentSnapshot();
  return s ? s->name : "<none>";
}

TEST_F(InterfaceTest, FirstStartHasEverySwitchOnAndTheMixerAllOn) {
  SettingsScreen* s = SettingsScreen::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->SoundOn());
  EXPECT_TRUE(s->MusicOn());
  EXPECT_TRUE(s->VibrateOn());
  EXPECT_EQ(s->soundLabel->text, "SOUND ON");
  EXPECT_EQ(s->musicLabel->text, "MUSIC ON");
  EXPECT_EQ(s->vibrateLabel->text, "VIBRATE ON");
  EXPECT_EQ(snapshotName(), "AllOn");
  // The fallback of -1 is neither on nor off, so this passes only if the first start actually
  // stored the value.
  EXPECT_EQ(Preferences::getInt("soundOn", -1), 1);
}

TEST_F(InterfaceTest, SwitchesPickTheSnapshotAndSurviveAReload) {
  std::vector<std::string> musicCalls;
  // Records what the screen asks of the music player, which must react to the music switch only.
  SettingsScreen::Instance()->musicSource = [&](bool play) { musicCalls.push_back(play ? "play" : "stop"); };
  ASSERT_TRUE(click("SettingsButton"));
  ASSERT_TRUE(click("SoundButton"));
  EXPECT_EQ(snapshotName(), "SoundOff");
  EXPECT_EQ(text("SoundButtonLabel"), "SOUND OFF");
  ASSERT_TRUE(click("MusicButton"));
  // Sound is already off, so switching music off as well leads to AllOff. Turning sound back on
  // then leaves MusicOff.
  EXPECT_EQ(snapshotName(), "AllOff");
  EXPECT_EQ(text("MusicButtonLabel"), "MUSIC OFF");
  ASSERT_TRUE(click("SoundButton"));
  EXPECT_EQ(snapshotName(), "MusicOff");
  ASSERT_TRUE(click("VibrateButton"));
  EXPECT_EQ(text("VibrateButtonLabel"), "VIBRATE OFF");
  // Four switches were flipped, yet just one call came: the sound and vibration switches do not
  // touch the music.
  EXPECT_EQ(musicCalls, std::vector<std::string>{"stop"});

  // The file on disk holds the switches: a fresh read gives the same screen.
  Preferences::reload();
  EXPECT_EQ(Preferences::getInt("soundOn", -1), 1);
  EXPECT_EQ(Preferences::getInt("musicOn", -1), 0);
  EXPECT_EQ(Preferences::getInt("vibrateOn", -1), 0);
  // The mixer is still on MusicOff from the clicks. Moving it away first, with no transition time,
  // means the last check can pass only if SetupScreen picks the snapshot itself.
  AudioMixer::main().transitionTo(AudioMixer::main().snapshot("AllOn"), 0);
  SettingsScreen* s = SettingsScreen::Instance();
  s->SetupScreen();
  EXPECT_TRUE(s->SoundOn());
  EXPECT_FALSE(s->MusicOn());
  EXPECT_FALSE(s->VibrateOn());
  EXPECT_EQ(snapshotName(), "MusicOff");
}

TEST_F(InterfaceTest, InterstitialSilencesEverythingAndEndsOnTheChosenSnapshot) {
  SettingsScreen* s = SettingsScreen::Instance();
  // With music off, the snapshot to come back to is MusicOff; an ending that simply restored AllOn
  // would be caught.
  s->setMusicOn(false);
  s->StartInterstitial();
  EXPECT_EQ(snapshotName(), "AllOff");
  // The current snapshot already names the target while the mixer is still moving towards it.
  EXPECT_TRUE(AudioMixer::main().inTransition());
  s->EndInterstitial();
  EXPECT_EQ(snapshotName(), "MusicOff");
}

TEST_F(InterfaceTest, AdminEntryOpensThroughItsHook) {
  int opened = 0;
  SettingsScreen::ShowAdminSettings = [&] { ++opened; };
  gm->OpenSettings();
  frame();
  // The button is visible in development builds only, so the handler is called directly below and
  // the test holds in either kind of build.
  EXPECT_EQ(activeInHierarchy("AdminButton"), SettingsScreen::developmentBuild);
  SettingsScreen::Instance()->AdminButtonTapped();
  // The hook is static and captures a local counter by reference, so it must be cleared before
  // this function returns.
  SettingsScreen::ShowAdminSettings = nullptr;
  EXPECT_EQ(opened, 1);
}

// ---- progress bar

class ProgressBarTest : public EngineTest {
 protected:
  // The bar component sits on the same image that it fills. The label is optional, and the bar has
  // to work without one.
  ZelProgressBar* bar(bool withLabel) {
    Canvas* canvas = Ui::createCanvas(engine(), "BarCanvas");
    Image* fill = Ui::createImage("Fill", canvas->transform());
    fill->type = ImageType::Filled;
    auto* b = fill->object().addComponent<ZelProgressBar>();
    b->fill.reset(fill);
    if (withLabel) b->label.reset(Ui::createLabel("BarLabel", fill->transform(), ""));
    return b;
  }
};

TEST_F(ProgressBarTest, SliderAndLabelEdgeCases) {
  struct Row {
    float current, max, min;
    float slider;
    const char* label;
  };
  // The minimum is a share of the bar and not a value: 0 of 10 with 0.1 gives a slider of 0.1.
  // Only the slider is limited; the label still shows the real numbers, as in "25 / 10". A maximum
  // of 0 avoids the division and counts as full.
  const std::vector<Row> table = {
      {0, 0, 0, 1, "0 / 0"},        // no maximum: full
      {0, 10, 0.1f, 0.1f, "0 / 10"},  // held up at the minimum
      {5, 10, 0, 0.5f, "5 / 10"},
      {25, 10, 0, 1, "25 / 10"},   // past the maximum
      {2.6f, 4, 0, 0.65f, "3 / 4"},  // format "0" rounds
  };
  ZelProgressBar* b = bar(true);
  for (const Row& r : table) {
    b->Init(r.current, r.max, r.min);
    EXPECT_NEAR(b->SliderValue(), r.slider, 1e-6) << r.current << "/" << r.max;
    EXPECT_NEAR(b->fill->fillAmount(), r.slider, 1e-6);
    EXPECT_EQ(b->label->text, r.label);
  }
  b->numberFormat = "0.0";
  // The maximum of 4 is left from the last row. 2.25 becomes "2.3", so an exact half rounds up
  // here, where printf-style formatting would usually give 2.2.
  b->Setup(2.25f, false);
  EXPECT_EQ(b->label->text, "2.3 / 4.0");
}

TEST_F(ProgressBarTest, AnimatedValueEasesThereAndAPlainSetupStopsIt) {
  ZelProgressBar* b = bar(false);
  b->Init(0, 10, 0);
  b->setCurrentValue(10);
  // Two frames are enough to leave 0 but far too few to arrive at 10.
  frame();
  frame();
  const float early = b->CurrentValue();
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 10.0f);
  run(0.4f);
  EXPECT_FLOAT_EQ(b->CurrentValue(), 10.0f);
  EXPECT_FLOAT_EQ(b->SliderValue(), 1.0f);

  b->setCurrentValue(0);
  frame();
  // Interrupts the tween that is on its way down to 0. The half second that follows would have let
  // it finish, so a tween still alive would have overwritten the 7.
  b->Setup(7, false);
  run(0.5f);
  EXPECT_FLOAT_EQ(b->CurrentValue(), 7.0f) << "the stopped tween no longer writes";
}

}  // namespace
}  // namespace roadvex::testing_ui
