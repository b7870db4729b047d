#pragma once
// A sound player on a scene object: plays its clip once or looping, at a volume and pitch, through
// a mixer group. On the null back end (no device) the playback position still advances with real
// time × pitch, so a source is playing for exactly its clip's length.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

namespace roadvex::platform {

class MusicStream;

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  std::string group = AudioMixer::kSfx;
  // Plays when the component is enabled.
  bool playOnAwake = false;
  // What is playing, for the trace ("HitEnemy"); the clip's name when empty.
  std::string soundName;

  // Starts the clip from its beginning (nothing without a clip).
  void play();
  void stop();
  bool isPlaying() const;
  // Seconds into the clip at pitch 1.
  float time() const;
  // Clip, loop, volume, pitch, group and playOnAwake of another source.
  void copySettingsFrom(const AudioSource& other);

  // Steps playback and applies volume, pitch and loop; the audio system calls it every frame.
  void advance(float unscaledSeconds);

  static const std::vector<AudioSource*>& all();
  // Raised with the sound's name (soundName, else the clip's) every time a source starts.
  static inline Event<const std::string&> OnAnyPlay;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  unsigned deviceSource();
  void applySettings();
  void releaseDevice();

  unsigned source_ = 0;
  int generation_ = -1;
  bool playing_ = false;
  double position_ = 0;
  std::unique_ptr<MusicStream> stream_;
};

}  // namespace roadvex::platform
