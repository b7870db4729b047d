#pragma once
// Streams a long clip (music) into a device source: the file is decoded a block at a time into a
// few queued buffers, refilled as the device plays them, and wrapped to its start when looping.
#include <cstdint>
#include <vector>

#include "platform/audio/audio_clip.hpp"

struct sf_private_tag;

namespace roadvex::platform {

class MusicStream {
 public:
  static constexpr int kBuffers = 4;
  static constexpr int kFramesPerBuffer = 16384;

  // Opens the clip's file; throws Failure when it cannot.
  MusicStream(const AudioClip& clip, unsigned deviceSource);
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Queues the first buffers and starts the source.
  void start(bool loop);
  // Refills the buffers the device has played. Returns false once a clip that does not loop has
  // played to its end.
  bool update(bool loop);
  // Frames handed to the device so far.
  std::int64_t framesQueued() const { return framesQueued_; }

 private:
  // Decodes the next block into `buffer`; false at the end of a clip that does not loop.
  bool fill(unsigned buffer, bool loop);

  sf_private_tag* file_ = nullptr;
  unsigned source_ = 0;
  int channels_ = 1, sampleRate_ = 44100;
  unsigned buffers_[kBuffers] = {};
  std::vector<std::int16_t> block_;
  std::int64_t framesQueued_ = 0;
  bool ended_ = false;
};

}  // namespace roadvex::platform
