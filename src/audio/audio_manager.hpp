#pragma once
// Plays sound effects on a pool of sources, all copies of one template source. A play takes the
// first idle source and grows the pool by one when every source is busy; the pool never shrinks.
// Every effect stops when the level is reset.
#include <memory>
#include <vector>

#include "audio/sound_effect.hpp"
#include "game/singleton_manager.hpp"
#include "platform/audio/audio_source.hpp"

namespace roadvex::platform {
class Transform;
}

namespace Kelvaro::Roadvex {

class AudioManager : public SingletonManager<AudioManager> {
 public:
  // The manager set up last.
  static AudioManager* instance() { return _staticInstance.get(); }

  // Template source, set in the scene.
  roadvex::platform::Ref<roadvex::platform::AudioSource> _audioSource;
  // The pool, in creation order.
  std::vector<roadvex::platform::Ref<roadvex::platform::AudioSource>> audioSources;

  void SetupManager() override;
  void LevelCompleted(bool completed);

  static void PlaySoundEffect(SoundEffect* soundEffect, roadvex::platform::Transform* transform = nullptr);
  static void StopLoopingSoundEffect(SoundEffect* soundEffectToStop);
  static void StopAllSfx();
  static void AddNewAudioSourceToPool();

  // The source the last PlaySoundEffect chose (null when it played nothing): lets a caller steer
  // a loop it started, as the engine sound does with its pitch.
  static roadvex::platform::AudioSource* LastSource() { return _lastSource.get(); }

 protected:
  void onDisable() override;

 private:
  void unsubscribe();
  static inline roadvex::platform::Ref<AudioManager> _staticInstance;
  static inline roadvex::platform::Ref<roadvex::platform::AudioSource> _lastSource;
  bool _subscribed = false;
};

}  // namespace Kelvaro::Roadvex
