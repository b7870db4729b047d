#pragma once
// The music: one loop for the menus and one for play, streamed on the Music group, switched with
// the game state and silent on the result screens (their jingles play instead). The settings
// screen's music switch starts and stops it.
#include <memory>
#include <string>

#include "game/game_state.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"

namespace Kelvaro::Roadvex {

class MusicPlayer : public roadvex::platform::Component {
 public:
  float volume = 0.4f;
  roadvex::platform::Ref<roadvex::platform::AudioSource> menuMusic, playMusic;

  // Adds the two streamed sources, with the clips "music_menu" and "music_play" of audio/clips.
  void Build();
  // The settings screen's music switch.
  void SetMusicOn(bool on);
  bool MusicOn() const { return _musicOn; }
  void StateChangedHook(GameState state);
  // The source that should be playing in this state (null: none).
  roadvex::platform::AudioSource* SourceFor(GameState state) const;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  void Apply();
  bool _musicOn = true;
  bool _linked = false;
  GameState _state = GameState::None;
};

}  // namespace Kelvaro::Roadvex
