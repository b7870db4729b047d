#pragma once
// The settings screen: sound, music and vibration switches (kept in the preferences; sound and
// music pick the mixer snapshot), the application version, and the hidden admin entry.
#include <functional>
#include <string>

#include "platform/audio/audio_mixer.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"
#include "ui/screen_script.hpp"

namespace Kelvaro::Roadvex {

class SettingsScreen : public ScreenScript<SettingsScreen> {
 public:
  roadvex::platform::Ref<roadvex::platform::Image> musicIcon, soundIcon, vibrateIcon, restoreIcon;
  roadvex::platform::Ref<roadvex::platform::SceneObject> adminButton, gdprButton, gpgsButton;
  // Sprite names for the icons' two looks.
  std::string musicOnSprite = "check", musicOffSprite = "cross";
  std::string soundOnSprite = "check", soundOffSprite = "cross";
  std::string vibrateOnSprite = "check", vibrateOffSprite = "cross";
  roadvex::platform::Ref<roadvex::platform::TextLabel> musicLabel, soundLabel, vibrateLabel, restoreLabel, versionLabel;
  // A switch's button face and its shadow, coloured by the switch so that off looks off.
  struct SwitchFace {
    roadvex::platform::Ref<roadvex::platform::Image> face, shadow;
  };
  SwitchFace musicFace, soundFace, vibrateFace;
  roadvex::platform::Color switchOnColor = roadvex::platform::Color::hex(0x2E86DE);
  roadvex::platform::Color switchOnShadow = roadvex::platform::Color::hex(0x1C5FA3);
  roadvex::platform::Color switchOffColor = roadvex::platform::Color::hex(0x6B7487);
  roadvex::platform::Color switchOffShadow = roadvex::platform::Color::hex(0x4A5366);
  // Taken from AudioMixer::main() at setup when not set.
  const roadvex::platform::AudioMixerSnapshot* allOnSnapshot = nullptr;
  const roadvex::platform::AudioMixerSnapshot* allOffSnapshot = nullptr;
  const roadvex::platform::AudioMixerSnapshot* soundOffSnapshot = nullptr;
  const roadvex::platform::AudioMixerSnapshot* musicOffSnapshot = nullptr;
  // The music player: called with true to start the music, false to stop it.
  std::function<void(bool)> musicSource;

  // Shows the admin settings screen; set by whoever provides that screen.
  static inline std::function<void()> ShowAdminSettings;
  // The admin entry shows only in development builds.
#ifdef NDEBUG
  static inline bool developmentBuild = false;
#else
  static inline bool developmentBuild = true;
#endif

  bool SoundOn() const { return _soundOn; }
  bool MusicOn() const { return _musicOn; }
  bool VibrateOn() const { return _vibrateOn; }
  void setSoundOn(bool on);
  void setMusicOn(bool on);
  void setVibrateOn(bool on);

  void SetupScreen() override;
  void Show() override;
  void SoundButtonTapped();
  void MusicButtonTapped();
  void VibrateButtonTapped();
  void AdminButtonTapped();
  void GDPRButtonTapped() {}
  void GPGSButtonTapped() {}
  void UpdateSound();
  void StartInterstitial();
  void EndInterstitial();

  // The snapshot the two switches select.
  const roadvex::platform::AudioMixerSnapshot* SelectedSnapshot() const;

 private:
  void takeMixerSnapshots();
  void paintSwitch(const SwitchFace& face, bool on) const;
  bool _soundOn = true, _musicOn = true, _vibrateOn = true;
};

}  // namespace Kelvaro::Roadvex
