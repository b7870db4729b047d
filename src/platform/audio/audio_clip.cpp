/*
 * Decodes sound files into 16-bit samples and hands them to the audio device on first use. load
 * does the work; loadShared keeps its results by file and kind, and preload runs it on a helper
 * thread, passing each clip or exception through a promise to preloaded. Both stores compare a
 * stamp of size and modification time to notice a changed file. They have no lock, so loadShared,
 * preload and preloaded belong on one thread. A device buffer is tied to the device generation it
 * was made in.
 */
#include "platform/audio/audio_clip.hpp"

#include <pthread.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/sound_file.hpp"
#include "platform/core/allocation_counter.hpp"
#include "platform/core/failure.hpp"

namespace roadvex::platform {

// Clamping first keeps the product within 16 bits. The scale is symmetric: -1 gives -32767, 1
// gives 32767 and 0.5 gives 16384, halves being rounded away from zero.
std::int16_t toPcm16(float sample) {
  float s = std::clamp(sample, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lround(s * 32767.0f));
}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& file, bool streamed) {
  SF_INFO info{};
  std::string openError;
  SNDFILE* f = openSoundFile(file, info, openError);
  if (!f) throw Failure("Cannot open sound {0}: {1}", file.string(), openError);
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = file.stem().string();
  clip->file_ = file;
  clip->channels_ = info.channels;
  clip->sampleRate_ = info.samplerate;
  clip->frames_ = info.frames;
  clip->streamed_ = streamed;
  // From here on a throw must close f first, as the handle is a plain pointer.
  if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) {
    sf_close(f);
    throw Failure("Sound {0} has {1} channels at {2} Hz and {3} frames; mono or stereo with frames expected",
                  file.string(), info.channels, info.samplerate, static_cast<long long>(info.frames));
  }
  if (!streamed) {
    clip->samples_.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    // Counts frames, not samples: 1000 stereo frames need room for 2000 values.
    sf_count_t got = sf_readf_short(f, clip->samples_.data(), info.frames);
    if (got <= 0) {
      std::string why = sf_strerror(f);
      sf_close(f);
      throw Failure("Cannot decode sound {0}: {1}", file.string(), why);
    }
    // A truncated file keeps what decoded.
    clip->frames_ = got;
    clip->samples_.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
  }
  sf_close(f);
  return clip;
}

namespace {
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written;
  bool operator==(const FileStamp&) const = default;
};

// The error_code overloads do not throw, so a missing file gives an empty result.
std::optional<FileStamp> stampOf(const std::filesystem::path& file) {
  std::error_code sizeError, timeError;
  FileStamp stamp{std::filesystem::file_size(file, sizeError), std::filesystem::last_write_time(file, timeError)};
  if (sizeError || timeError) return std::nullopt;
  return stamp;
}

struct SharedClip {
  FileStamp stamp;
  std::shared_ptr<AudioClip> clip;
};
}  // namespace

std::shared_ptr<AudioClip> AudioClip::loadShared(const std::filesystem::path& file, bool streamed) {
  static std::map<std::pair<std::filesystem::path, bool>, SharedClip> clips;
  // A file that cannot be looked at is not shared: load says why it cannot be read.
  const auto stamp = stampOf(file);
  if (!stamp) return load(file, streamed);
  SharedClip& shared = clips[{file, streamed}];
  // load runs before the assignment, so if it throws, the entry keeps its former state and a later
  // call with this stamp tries again.
  if (!shared.clip || shared.stamp != *stamp) shared = SharedClip{*stamp, load(file, streamed)};
  return shared.clip;
}

namespace {
// Clips being decoded by the helper thread, taken out by the main thread. The thread only
// fulfils the promises it was given; it is waited for before another preload and at exit.
struct Preloads {
  struct Pending {
    FileStamp stamp;
    std::future<std::shared_ptr<AudioClip>> clip;
  };
  std::map<std::filesystem::path, Pending> pending;
  std::thread worker;
  ~Preloads() {
    if (worker.joinable()) worker.join();
  }
};

Preloads& preloads() {
  static Preloads p;
  return p;
}
}  // namespace

void AudioClip::preload(std::vector<std::filesystem::path> files) {
  Preloads& p = preloads();
  // Assigning to a joinable thread would terminate the program, so an unfinished preload is waited
  // for here.
  if (p.worker.joinable()) p.worker.join();
  std::vector<std::pair<std::filesystem::path, std::promise<std::shared_ptr<AudioClip>>>> jobs;
  for (auto& file : files) {
    // A file that cannot be looked at is left to load, which says why it cannot be read.
    auto stamp = stampOf(file);
    // A file named twice is queued once, as its first mention is already in pending.
    if (!stamp || p.pending.count(file)) continue;
    std::promise<std::shared_ptr<AudioClip>> promise;
    p.pending[file] = {*stamp, promise.get_future()};
    jobs.emplace_back(std::move(file), std::move(promise));
  }
  if (jobs.empty()) return;
  // The thread owns the jobs and never touches the pending map; results go back through the
  // promises.
  p.worker = std::thread([jobs = std::move(jobs)]() mutable {
    pthread_setname_np(pthread_self(), "clip-preload");  // tells it apart from the main thread in profiles
    AllocationCounter::ignoreThisThread();
    for (auto& [file, promise] : jobs) {
      try {
        promise.set_value(load(file));
      } catch (...) {
        // An exception leaving the thread would end the program; this hands it to whoever calls
        // get.
        promise.set_exception(std::current_exception());
      }
    }
  });
}

std::shared_ptr<AudioClip> AudioClip::preloaded(const std::filesystem::path& file) {
  Preloads& p = preloads();
  auto it = p.pending.find(file);
  if (it == p.pending.end()) return load(file);
  // Moved out before the erase, which would destroy the future. A preload thus serves one call; a
  // second one loads anew unless the file is preloaded again.
  Preloads::Pending pending = std::move(it->second);
  p.pending.erase(it);
  std::shared_ptr<AudioClip> clip;
  std::exception_ptr failure;
  try {
    clip = pending.clip.get();
  } catch (...) {
    failure = std::current_exception();
  }
  // Checked after the wait, so a change made during decoding counts too. A file now gone also
  // differs, and load reports it.
  if (stampOf(file) != pending.stamp) return load(file);
  if (failure) std::rethrow_exception(failure);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, const std::vector<float>& interleaved,
                                                  int channels, int sampleRate) {
  if (channels < 1 || channels > 2 || sampleRate <= 0) throw Failure("Clip {0}: mono or stereo expected", name);
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->sampleRate_ = sampleRate;
  clip->frames_ = static_cast<std::int64_t>(interleaved.size()) / channels;
  clip->samples_.reserve(interleaved.size());
  for (float s : interleaved) clip->samples_.push_back(toPcm16(s));
  return clip;
}

AudioClip::~AudioClip() {
  // A buffer of an earlier device went with it, and its number may now name another clip's buffer.
  if (buffer_ && bufferGeneration_ == AudioDevice::generation() && AudioDevice::isOpen()) AudioDevice::deleteBuffer(buffer_);
}

unsigned AudioClip::deviceBuffer() const {
  if (!AudioDevice::isOpen() || streamed_ || samples_.empty()) return 0;
  if (!buffer_ || bufferGeneration_ != AudioDevice::generation()) {
    buffer_ = AudioDevice::makeBuffer(samples_.data(), samples_.size(), channels_, sampleRate_);
    bufferGeneration_ = AudioDevice::generation();
  }
  return buffer_;
}

}  // namespace roadvex::platform
