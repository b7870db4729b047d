/*
 * Picks which of two looping sources plays from the last stored game state and the music switch.
 * State events and the switch change those two fields and then call Apply, which brings the
 * sources in line. Build has to run before there is a source to play; onUpdate hooks up to the
 * settings screen once that exists.
 */
#include "audio/music_player.hpp"

#include "game/zel_game_manager.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "ui/settings_screen.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
Delegate<void(GameState)> stateDelegate(MusicPlayer* p) {
  return Delegate<void(GameState)>::bind<&MusicPlayer::StateChangedHook>(p);
}
}  // namespace

void MusicPlayer::Build() {
  auto make = [this](const char* clipName, const char* soundName) {
    auto* s = object().addComponent<AudioSource>();
    s->clip = AudioClip::loadShared(Resources::root() / "audio" / "clips" / (std::string(clipName) + ".ogg"), true);
    s->loop = true;
    // The field is read only here, so changing it later does not reach the built sources.
    s->volume = volume;
    s->group = AudioMixer::kMusic;
    s->soundName = soundName;
    return s;
  };
  menuMusic.reset(make("music_menu", "MenuMusic"));
  playMusic.reset(make("music_play", "PlayMusic"));
}

void MusicPlayer::onEnable() { ZelGameManager::OnGameStateChanged += stateDelegate(this); }

void MusicPlayer::onDisable() { ZelGameManager::OnGameStateChanged -= stateDelegate(this); }

// _state keeps the state underneath the settings, so switching music on there during play starts
// the play loop.
void MusicPlayer::StateChangedHook(GameState state) {
  // Opening settings keeps whatever plays behind them.
  if (state == GameState::Settings || state == GameState::AdminSettings) return;
  _state = state;
  Apply();
}

AudioSource* MusicPlayer::SourceFor(GameState state) const {
  switch (state) {
    case GameState::Playing: return playMusic.get();
    case GameState::LevelCompleted:
    case GameState::LevelFailed:
    case GameState::None: return nullptr;
    default: return menuMusic.get();
  }
}

void MusicPlayer::SetMusicOn(bool on) {
  _musicOn = on;
  Apply();
}

// A wanted source that already plays is left alone, so passing from one menu state to another does
// not restart the loop.
void MusicPlayer::Apply() {
  AudioSource* wanted = _musicOn ? SourceFor(_state) : nullptr;
  for (AudioSource* s : {menuMusic.get(), playMusic.get()}) {
    if (!s) continue;
    if (s != wanted)
      s->stop();
    else if (!s->isPlaying())
      s->play();
  }
}

void MusicPlayer::onUpdate() {
  if (_linked) return;
  SettingsScreen* settings = SettingsScreen::Instance();
  if (!settings) return;
  _linked = true;
  // The callback holds a Ref and checks it, because the settings screen may outlive the player.
  settings->musicSource = [ref = Ref<MusicPlayer>(this)](bool on) {
    if (MusicPlayer* p = ref.get()) p->SetMusicOn(on);
  };
  SetMusicOn(settings->MusicOn());
}

}  // namespace Kelvaro::Roadvex
