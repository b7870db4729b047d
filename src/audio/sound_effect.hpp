#pragma once
// Sound effects as data assets: clips to choose from, the order of choice, and volume and pitch
// ranges. The two kinds differ in whether the source they play on loops.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine_object.hpp"

namespace Kelvaro::Roadvex {

enum class PlayOrder { InOrder = 0, Random = 1 };

class SoundEffect {
 public:
  virtual ~SoundEffect() = default;

  // Asset name ("HitEnemy"), for the trace and for finding it again.
  std::string name;
  bool overridePitch = false;
  float overridePitchValue = 0.0f;
  std::vector<std::shared_ptr<roadvex::platform::AudioClip>> clips;
  float minVolume = 1.0f, maxVolume = 1.0f;
  float minPitch = 1.0f, maxPitch = 1.0f;
  PlayOrder playOrder = PlayOrder::Random;
  roadvex::platform::Ref<roadvex::platform::AudioSource> previewer;
  int playIndex = 0;
  int previousIndex = 0;

  virtual void PlayPreview() = 0;
  // Plays on the source and returns it, or null without a source or clips.
  virtual roadvex::platform::AudioSource* PlaySoundEffect(roadvex::platform::AudioSource* audioSource);

  // The next clip by playOrder; null when there are no clips.
  std::shared_ptr<roadvex::platform::AudioClip> GetAudioClip();
  // Pitch from a 0..1 magnitude (clamped) between minPitch and maxPitch, applied to the source.
  void OverridePitch(float aimingDirectionMagnitude, roadvex::platform::AudioSource* audioSource);
  void StopPlaySoundEffect(roadvex::platform::AudioSource* audioSource);
  void StopPreview();
  // The asset going away: its previewer's object goes at once.
  void OnDisable();

 protected:
  roadvex::platform::AudioSource* PlayBase(roadvex::platform::AudioSource* audioSource);
};

class LoopingSoundEffect : public SoundEffect {
 public:
  void PlayPreview() override;
  roadvex::platform::AudioSource* PlaySoundEffect(roadvex::platform::AudioSource* audioSource) override;
};

class OneShotSoundEffect : public SoundEffect {
 public:
  void PlayPreview() override;
  roadvex::platform::AudioSource* PlaySoundEffect(roadvex::platform::AudioSource* audioSource) override;
};

// Loads the asset "audio/NAME" (JSON: "kind" "Looping" or "OneShot", "clips" by file name under
// audio/clips, the ranges, "playOrder" "InOrder" or "Random", optional "overridePitch" and
// "overridePitchValue"). Assets and clips are cached; a missing or malformed asset or clip throws
// Failure.
std::shared_ptr<SoundEffect> LoadSoundEffect(const std::string& name);
// Drops the cache (tests).
void ClearSoundEffectCache();
// Starts decoding the clips of every sound effect asset on a helper thread, so that the first
// scene's LoadSoundEffect finds them decoded. Reports nothing: LoadSoundEffect says what is wrong.
void PreloadSoundEffects();

}  // namespace Kelvaro::Roadvex
