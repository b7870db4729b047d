/*
 * Keeps a device source fed from an open sound file through a small ring of buffers. start rewinds
 * the file, fills the buffers and plays; update must then run often enough to refill what has been
 * played. At 44100 Hz the four buffers hold 65536 frames, about 1.5 seconds, which is the longest
 * gap between updates before the sound breaks off.
 */
#include "platform/audio/music_stream.hpp"

#include <AL/al.h>
#include <sndfile.h>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/sound_file.hpp"
#include "platform/core/failure.hpp"

namespace roadvex::platform {

MusicStream::MusicStream(const AudioClip& clip, unsigned deviceSource) : source_(deviceSource) {
  SF_INFO info{};
  std::string why;
  file_ = openSoundFile(clip.file(), info, why);
  if (!file_) throw Failure("Cannot open music {0}: {1}", clip.file().string(), why);
  channels_ = info.channels;
  sampleRate_ = info.samplerate;
  block_.resize(static_cast<std::size_t>(kFramesPerBuffer) * static_cast<std::size_t>(channels_));
  alGenBuffers(kBuffers, buffers_);
}

MusicStream::~MusicStream() {
  // OpenAL refuses to delete a buffer still attached to a source, so the source is stopped and its
  // queue detached first.
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteBuffers(kBuffers, buffers_);
  if (file_) sf_close(file_);
}

bool MusicStream::fill(unsigned buffer, bool loop) {
  sf_count_t got = 0;
  while (got < kFramesPerBuffer) {
    sf_count_t n = sf_readf_short(file_, block_.data() + got * channels_, kFramesPerBuffer - got);
    if (n > 0) {
      got += n;
      continue;
    }
    // The file ran out mid-block: a looping clip continues from its first frame in the same
    // buffer, so the wrap leaves no gap.
    if (!loop) break;
    if (sf_seek(file_, 0, SEEK_SET) < 0) break;
  }
  if (got == 0) return false;
  alBufferData(buffer, AudioDevice::format16(channels_), block_.data(),
               static_cast<ALsizei>(got * channels_ * static_cast<sf_count_t>(sizeof(std::int16_t))), sampleRate_);
  framesQueued_ += got;
  return true;
}

void MusicStream::start(bool loop) {
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  // Looping is done in fill; a source that loops by itself would never report its buffers as
  // processed.
  alSourcei(source_, AL_LOOPING, AL_FALSE);
  sf_seek(file_, 0, SEEK_SET);
  framesQueued_ = 0;
  ended_ = false;
  int queued = 0;
  for (unsigned b : buffers_) {
    if (!fill(b, loop)) break;
    ALuint id = b;
    alSourceQueueBuffers(source_, 1, &id);
    ++queued;
  }
  if (queued == 0) ended_ = true;
  alSourcePlay(source_);
}

bool MusicStream::update(bool loop) {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    // Once ended_ is set, returned buffers stay off the queue, which drains to zero and makes
    // update return false.
    if (!ended_ && fill(b, loop))
      alSourceQueueBuffers(source_, 1, &b);
    else
      ended_ = true;
  }
  ALint state = 0, queued = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  if (queued == 0) return false;
  // An underrun (a long frame) stops the source; pick up where the queue is.
  if (state != AL_PLAYING) alSourcePlay(source_);
  return true;
}

}  // namespace roadvex::platform
