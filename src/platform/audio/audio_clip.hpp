#pragma once
// A sound clip: PCM frames decoded from an Ogg Vorbis or WAV file (libsndfile), or, for a streamed
// clip (music), only the file's facts; its frames are read a block at a time while it plays.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace roadvex::platform {

class AudioClip {
 public:
  // Decodes the file (or, streamed, reads its header). Throws Failure naming the file when it
  // cannot be opened or decoded.
  static std::shared_ptr<AudioClip> load(const std::filesystem::path& file, bool streamed = false);
  // The same, shared: a file asked for again while its size and modification time are unchanged
  // gives the clip already loaded (scene loads ask for the same music every time); a changed file
  // loads anew. Holds one clip per file and kind.
  static std::shared_ptr<AudioClip> loadShared(const std::filesystem::path& file, bool streamed = false);
  // Starts decoding `files` one after another on a helper thread, so that a later preloaded(file)
  // finds the clip ready (the first scene's sound effects decode while the game starts up).
  static void preload(std::vector<std::filesystem::path> files);
  // What load(file) gives (the clip, or the Failure it throws), taken from a preload of the file
  // when there is one and the file has not changed since; loaded now otherwise.
  static std::shared_ptr<AudioClip> preloaded(const std::filesystem::path& file);
  // A clip of interleaved samples in -1..1.
  static std::shared_ptr<AudioClip> fromSamples(std::string name, const std::vector<float>& interleaved, int channels,
                                                int sampleRate);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  std::int64_t frames() const { return frames_; }
  // Seconds at pitch 1.
  float length() const { return sampleRate_ > 0 ? static_cast<float>(frames_) / static_cast<float>(sampleRate_) : 0.0f; }
  bool streamed() const { return streamed_; }
  const std::filesystem::path& file() const { return file_; }
  // Interleaved 16-bit samples (empty for a streamed clip).
  const std::vector<std::int16_t>& samples() const { return samples_; }

  // The device buffer holding the samples, uploaded on first use (0 without a device).
  unsigned deviceBuffer() const;

 private:
  AudioClip() = default;
  std::string name_;
  std::filesystem::path file_;
  int channels_ = 1, sampleRate_ = 44100;
  std::int64_t frames_ = 0;
  bool streamed_ = false;
  std::vector<std::int16_t> samples_;
  mutable unsigned buffer_ = 0;
  mutable int bufferGeneration_ = -1;
};

// Converts float samples to 16 bits with clipping.
std::int16_t toPcm16(float sample);

}  // namespace roadvex::platform
