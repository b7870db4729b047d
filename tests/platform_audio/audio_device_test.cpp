// The device path, on OpenAL Soft's wave writer: what plays reaches the file, streamed music
// included, and a one-shot on the device ends with its clip.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::platform;
using roadvex::testing::TempDir;

namespace {
// Samples are interleaved, with the same value written for each channel of a frame, so three
// seconds at 44100 Hz in stereo give 132300 frames and 264600 floats. The peak is 0.5.
std::vector<float> sine(float seconds, int rate, int channels, float freq) {
  std::vector<float> s;
  for (int i = 0; i < int(seconds * rate); ++i)
    for (int c = 0; c < channels; ++c) s.push_back(0.5f * std::sin(6.2831853f * freq * float(i) / float(rate)));
  return s;
}

// Moves simulated and real time together. The sources are told that 0.02 s passed, and the thread
// then sleeps 20 ms because the device plays against the wall clock; without the sleep it would
// have had no time to consume the sound.
void step(float seconds) {
  for (float t = 0; t < seconds; t += 0.02f) {
    for (AudioSource* s : AudioSource::all()) s->advance(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
}  // namespace

TEST(AudioDeviceTest, ClipsAndStreamedMusicReachTheOutput) {
  TempDir dir;
  const auto wav = dir / "out.wav";
  // Both the configuration and the variable naming it must exist before the device is opened,
  // since OpenAL Soft picks its driver from them at startup.
  dir.write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + wav.string() + "\n");
  ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  ASSERT_TRUE(AudioDevice::open());
  EXPECT_EQ(AudioDevice::deviceName(), "Wave File Writer");

  // Three seconds of music: longer than the stream's queue, so it must be refilled.
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open((dir / "music.ogg").c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  auto music = sine(3.0f, 44100, 2, 220);
  // The count is in frames, not floats, hence the division by the two channels.
  sf_writef_float(f, music.data(), sf_count_t(music.size() / 2));
  sf_close(f);
  {
    Engine engine;
    auto* beep = engine.createObject("Beep")->addComponent<AudioSource>();
    beep->clip = AudioClip::fromSamples("beep", sine(0.3f, 44100, 1, 880), 1, 44100);
    auto* song = engine.createObject("Song")->addComponent<AudioSource>();
    song->clip = AudioClip::load(dir / "music.ogg", true);
    song->loop = true;
    song->group = AudioMixer::kMusic;
    beep->play();
    song->play();
    // Half of the 0.3 s beep. The next step brings the total to 0.65 s, well past its end.
    step(0.15f);
    EXPECT_TRUE(beep->isPlaying());
    step(0.5f);
    EXPECT_FALSE(beep->isPlaying()) << "the device reports the clip's end";
    // About 3.65 s have now been played, more than the song's 3 s, so it is still playing only if
    // it wrapped round.
    step(3.0f);
    EXPECT_TRUE(song->isPlaying()) << "looping music keeps streaming";
    song->stop();
    engine.shutdown();
  }
  // The device is closed before the output is opened for reading, so the writer is finished with
  // it.
  AudioDevice::close();
  EXPECT_FALSE(AudioDevice::isOpen());
  ::unsetenv("ALSOFT_CONF");

  SF_INFO got{};
  SNDFILE* out = sf_open(wav.c_str(), SFM_READ, &got);
  ASSERT_NE(out, nullptr);
  std::vector<float> mix(std::size_t(got.frames * got.channels));
  sf_readf_float(out, mix.data(), got.frames);
  sf_close(out);
  ASSERT_GT(got.frames, got.samplerate * 3);
  // Loud all through the music's 3.6 s, past the end of its first pass (a refilled, wrapped queue).
  auto rms = [&](double from, double to) {
    double sum = 0;
    // Seconds become frames and then indices into interleaved samples. The loop stops at the end
    // of the mix, but the sum is still divided by the full window, so a recording that ends early
    // lowers the result.
    std::size_t a = std::size_t(from * got.samplerate) * got.channels, b = std::size_t(to * got.samplerate) * got.channels;
    for (std::size_t i = a; i < std::min(b, mix.size()); ++i) sum += double(mix[i]) * mix[i];
    return std::sqrt(sum / double(b - a));
  };
  // A sine with peak 0.5 has an RMS near 0.35, so 0.05 tells sound from silence while leaving room
  // for mixing gain.
  EXPECT_GT(rms(0.5, 1.0), 0.05);
  EXPECT_GT(rms(2.8, 3.4), 0.05);
}
