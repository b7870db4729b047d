#pragma once
// Plays sound effects on a pool of sources, all copies of one template source. A play takes the
// first idle source and grows the pool by one when every source is busy; the pool never shrinks.
// Every effect stops when the level is reset. The set-up prepares spare sources (inactive, outside
// the pool) that growing the pool takes first, so that a busy moment in play creates no objects.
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

  // Pool and spares together: twice the most sounds that ten autoplay levels play at once (6), so
  // that a player's busier pile-up is covered too. A spare costs an inactive object, no device source.
  static constexpr std::size_t kReservedSources = 12;
  // Spares left to grow the pool with (for tests).
  std::size_t spareSourceCount() const { return _spareSources.size(); }

 protected:
  void onDisable() override;

 private:
  void unsubscribe();
  // Tops the spares up until pool and spares hold kReservedSources.
  void prepareSpareSources();
  // The first spare, made live under the pool name it was prepared with; null when none is left.
  roadvex::platform::AudioSource* takeSpareSource();
  static inline roadvex::platform::Ref<AudioManager> _staticInstance;
  static inline roadvex::platform::Ref<roadvex::platform::AudioSource> _lastSource;
  bool _subscribed = false;
  // Inactive children named for the pool places they will fill, in the order they are taken.
  std::vector<roadvex::platform::Ref<roadvex::platform::AudioSource>> _spareSources;
};

}  // namespace Kelvaro::Roadvex
