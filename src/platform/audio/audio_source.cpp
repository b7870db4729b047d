/*
 * Plays one clip through an OpenAL source, or only keeps time when no device is open. play sets
 * the state and then either attaches the clip's buffer or starts a MusicStream; advance moves the
 * position, renews gain and pitch, updates the stream and notices the end. A source made on an
 * earlier device generation counts as absent until deviceSource makes a new one. Every instance is
 * in the registry from construction to destruction.
 */
#include "platform/audio/audio_source.hpp"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/music_stream.hpp"
#include "platform/core/log.hpp"

namespace roadvex::platform {
namespace {
std::vector<AudioSource*>& registry() {
  static std::vector<AudioSource*> r;
  return r;
}
}  // namespace

AudioSource::AudioSource() { registry().push_back(this); }

AudioSource::~AudioSource() {
  releaseDevice();
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<AudioSource*>& AudioSource::all() { return registry(); }

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

unsigned AudioSource::deviceSource() {
  if (!AudioDevice::isOpen()) return 0;
  if (!source_ || generation_ != AudioDevice::generation()) {
    ALuint s = 0;
    alGenSources(1, &s);
    source_ = s;
    generation_ = AudioDevice::generation();
  }
  return source_;
}

void AudioSource::releaseDevice() {
  // The stream was given this source, so it goes before the source is deleted.
  stream_.reset();
  if (source_ && generation_ == AudioDevice::generation() && AudioDevice::isOpen()) {
    ALuint s = source_;
    alSourceStop(s);
    alDeleteSources(1, &s);
  }
  source_ = 0;
}

void AudioSource::applySettings() {
  if (!source_ || generation_ != AudioDevice::generation()) return;
  float gain = std::max(volume, 0.0f) * AudioMixer::main().effectiveVolume(group);
  alSourcef(source_, AL_GAIN, gain);
  // The same limits apply in advance, so the counted position keeps pace with the sound.
  alSourcef(source_, AL_PITCH, std::clamp(pitch, 0.01f, 4.0f));
  if (!stream_) alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::play() {
  if (!clip) return;
  playing_ = true;
  position_ = 0;
  // Raised before the device is asked for, so listeners hear of plays without audio too.
  OnAnyPlay.raise(soundName.empty() ? clip->name() : soundName);
  unsigned s = deviceSource();
  if (!s) return;
  stream_.reset();
  // OpenAL refuses a new buffer on a playing source, so it is stopped and emptied first.
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, 0);
  // Plays relative to the listener, centred: the game's sounds are not placed in space.
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0, 0, 0);
  applySettings();
  if (clip->streamed()) {
    try {
      stream_ = std::make_unique<MusicStream>(*clip, s);
      stream_->start(loop);
    } catch (const std::exception& e) {
      Log::error(e.what());
      stream_.reset();
      playing_ = false;
    }
    return;
  }
  alSourcei(s, AL_BUFFER, static_cast<ALint>(clip->deviceBuffer()));
  alSourcePlay(s);
}

void AudioSource::stop() {
  playing_ = false;
  position_ = 0;
  stream_.reset();
  if (source_ && generation_ == AudioDevice::generation()) alSourceStop(source_);
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  // The source's own state is not asked for a stream, whose end is reported by its update.
  if (!source_ || generation_ != AudioDevice::generation() || stream_) return true;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_INITIAL;
}

float AudioSource::time() const { return static_cast<float>(position_); }

// Settings only: position, playing state and device source stay this object's own.
void AudioSource::copySettingsFrom(const AudioSource& other) {
  clip = other.clip;
  loop = other.loop;
  volume = other.volume;
  pitch = other.pitch;
  group = other.group;
  playOnAwake = other.playOnAwake;
  soundName = other.soundName;
}

void AudioSource::advance(float unscaledSeconds) {
  if (!playing_) return;
  double length = clip ? clip->length() : 0.0;
  position_ += static_cast<double>(unscaledSeconds) * std::clamp(pitch, 0.01f, 4.0f);
  // A loop wraps: 2.5 seconds into a 2-second clip becomes 0.5. Without a loop the clock ends
  // playback only when there is no current device source; otherwise the source or stream decides
  // below.
  if (length > 0 && position_ >= length) {
    if (loop)
      position_ = std::fmod(position_, length);
    else if (!source_ || generation_ != AudioDevice::generation())
      playing_ = false;
  }
  if (!source_ || generation_ != AudioDevice::generation()) return;
  applySettings();
  if (stream_) {
    if (!stream_->update(loop)) {
      stream_.reset();
      playing_ = false;
    }
  } else if (!isPlaying()) {
    playing_ = false;
  }
}

}  // namespace roadvex::platform
