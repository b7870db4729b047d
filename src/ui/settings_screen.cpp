/*
 * Keeps three on/off switches in step with the preferences, their widgets and the audio mixer.
 * SetupScreen loads the stored flags through the same setters that the taps use, so each path
 * stores, redraws and, for sound and music, reselects the mixer snapshot. The interstitial calls
 * change only the mixer, never the flags, which is why the player's choice can be restored
 * afterwards.
 */
#include "ui/settings_screen.hpp"

#include "data/preference_keys.hpp"
#include "platform/core/device.hpp"
#include "platform/core/preferences.hpp"
#include "ui/localized_text.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// SetupScreen compares the stored value with 1, so a value other than 1 reads as off.
void storeFlag(const char* key, bool on) {
  Preferences::setInt(key, on ? 1 : 0);
  Preferences::flush();
}

void showSwitch(Image* icon, const std::string& onSprite, const std::string& offSprite, TextLabel* label,
                const char* name, bool on) {
  if (icon) icon->setSprite(on ? onSprite : offSprite);
  // Keys "SoundOn", "SoundOff", "MusicOn", ...; the English default is the name and the state.
  const std::string english = std::string(name) + (on ? " on" : " off");
  // For "Sound" switched off the key is "SoundOff" and the default "Sound off", shown as "SOUND
  // OFF" when that default is used.
  if (label) label->setText(UpperCase(LocalizedValue(std::string(name) + (on ? "On" : "Off"), english)));
}
}  // namespace

// Fills only the empty pointers, so snapshots assigned from outside are kept and ones not found
// are looked up again at the next call.
void SettingsScreen::takeMixerSnapshots() {
  AudioMixer& mixer = AudioMixer::main();
  if (!allOnSnapshot) allOnSnapshot = mixer.snapshot("AllOn");
  if (!allOffSnapshot) allOffSnapshot = mixer.snapshot("AllOff");
  if (!soundOffSnapshot) soundOffSnapshot = mixer.snapshot("SoundOff");
  if (!musicOffSnapshot) musicOffSnapshot = mixer.snapshot("MusicOff");
}

void SettingsScreen::paintSwitch(const SwitchFace& f, bool on) const {
  if (Image* face = f.face.get()) face->color = on ? switchOnColor : switchOffColor;
  if (Image* shadow = f.shadow.get()) shadow->color = on ? switchOnShadow : switchOffShadow;
}

void SettingsScreen::SetupScreen() {
  ScreenScript::SetupScreen();
  // For a duplicate screen the base has already asked for its destruction, so it must not touch
  // preferences or the mixer.
  if (!IsRegistered()) return;
  takeMixerSnapshots();
  // This already picks a snapshot while _musicOn still has its old value; the music line then
  // settles it. With both stored as 0 on a new screen, SoundOff is selected first and AllOff next.
  setSoundOn(Preferences::getInt(PreferenceKeys::soundOn, 1) == 1);
  setMusicOn(Preferences::getInt(PreferenceKeys::musicOn, 1) == 1);
  setVibrateOn(Preferences::getInt(PreferenceKeys::vibrateOn, 1) == 1);
  if (TextLabel* l = versionLabel.get()) l->setText(Device::applicationVersion());
}

void SettingsScreen::setSoundOn(bool on) {
  // Must be set before UpdateSound, since SelectedSnapshot reads the member and not the argument.
  _soundOn = on;
  storeFlag(PreferenceKeys::soundOn, on);
  showSwitch(soundIcon.get(), soundOnSprite, soundOffSprite, soundLabel.get(), "Sound", on);
  paintSwitch(soundFace, on);
  UpdateSound();
}

void SettingsScreen::setMusicOn(bool on) {
  _musicOn = on;
  storeFlag(PreferenceKeys::musicOn, on);
  showSwitch(musicIcon.get(), musicOnSprite, musicOffSprite, musicLabel.get(), "Music", on);
  paintSwitch(musicFace, on);
  UpdateSound();
}

void SettingsScreen::setVibrateOn(bool on) {
  _vibrateOn = on;
  storeFlag(PreferenceKeys::vibrateOn, on);
  showSwitch(vibrateIcon.get(), vibrateOnSprite, vibrateOffSprite, vibrateLabel.get(), "Vibrate", on);
  paintSwitch(vibrateFace, on);
}

const AudioMixerSnapshot* SettingsScreen::SelectedSnapshot() const {
  if (_soundOn && _musicOn) return allOnSnapshot;
  // Snapshots are named after what is off: sound on with music off gives musicOffSnapshot.
  if (_soundOn) return musicOffSnapshot;
  if (_musicOn) return soundOffSnapshot;
  return allOffSnapshot;
}

void SettingsScreen::UpdateSound() {
  takeMixerSnapshots();
  // Without a snapshot the mixer stays as it is.
  if (const AudioMixerSnapshot* s = SelectedSnapshot()) AudioMixer::main().transitionTo(s, 0);
}

void SettingsScreen::SoundButtonTapped() { setSoundOn(!_soundOn); }

void SettingsScreen::MusicButtonTapped() {
  setMusicOn(!_musicOn);
  // Only a tap tells the player; setMusicOn, as used by SetupScreen, does not start or stop it.
  if (musicSource) musicSource(_musicOn);
}

void SettingsScreen::VibrateButtonTapped() { setVibrateOn(!_vibrateOn); }

void SettingsScreen::Show() {
  // Decided at each Show, so a change to developmentBuild counts from the next one.
  if (SceneObject* admin = adminButton.get()) admin->setActive(developmentBuild);
  ScreenScript::Show();
}

void SettingsScreen::AdminButtonTapped() {
  if (ShowAdminSettings) ShowAdminSettings();
}

void SettingsScreen::StartInterstitial() {
  takeMixerSnapshots();
  if (allOffSnapshot) AudioMixer::main().transitionTo(allOffSnapshot, 5);
}

void SettingsScreen::EndInterstitial() {
  takeMixerSnapshots();
  // Chosen afresh from the flags, so a switch changed during the interstitial is respected.
  if (const AudioMixerSnapshot* s = SelectedSnapshot()) AudioMixer::main().transitionTo(s, 2);
}

}  // namespace Kelvaro::Roadvex
