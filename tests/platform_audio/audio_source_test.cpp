/*
 * Checks decoding, sharing and playback of clips with generated tones instead of recorded assets.
 * The clip tests write sound files into a temporary directory and read them back through the
 * loader. The source tests build clips from samples in memory and move playback forward with
 * advance(), so their results depend on simulated seconds and not on real time.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/scene_object.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::platform;
using roadvex::testing::TempDir;

namespace {
std::vector<float> tone(int frames, int channels) {
  std::vector<float> s(static_cast<std::size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) s[static_cast<std::size_t>(i * channels + c)] = 0.5f * std::sin(0.05f * i);
  return s;
}

// The rate is fixed at 22050 Hz, so the frame count sets the length: 22050 frames last one second
// and 11025 half a second. A failed assertion here leaves only this helper, not the test that
// called it.
void writeSound(const std::filesystem::path& file, int format, int frames, int channels) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  auto s = tone(frames, channels);
  sf_writef_float(f, s.data(), frames);
  sf_close(f);
}

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSource* source(std::shared_ptr<AudioClip> clip) {
    auto* s = engine.createObject("Source")->addComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  // One second of clip at 1000 frames per second.
  std::shared_ptr<AudioClip> second = AudioClip::fromSamples("beep", tone(1000, 1), 1, 1000);
  // Declared after the clip and therefore destroyed before it, so the fixture's clip outlives the
  // engine's objects.
  Engine engine;
};
}  // namespace

TEST(AudioClipTest, DecodesOggAndWavAndRefusesWhatIsNotSound) {
  TempDir dir;
  writeSound(dir / "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2);
  writeSound(dir / "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1);
  auto ogg = AudioClip::load(dir / "a.ogg");
  EXPECT_EQ(ogg->name(), "a");
  EXPECT_EQ(ogg->channels(), 2);
  EXPECT_NEAR(ogg->length(), 1.0f, 0.01f);
  // One entry per channel per frame, so stereo holds twice the frame count.
  EXPECT_EQ(ogg->samples().size(), static_cast<std::size_t>(ogg->frames() * 2));
  auto wav = AudioClip::load(dir / "b.wav");
  EXPECT_NEAR(wav->length(), 0.5f, 1e-4f);
  // Decoded samples are 16-bit integers; dividing by 32767 brings them back to the range of the
  // generated tone.
  EXPECT_NEAR(wav->samples()[100] / 32767.0f, 0.5f * std::sin(5.0f), 1e-3f);

  // A streamed clip keeps only its facts; its frames are read while it plays.
  auto streamed = AudioClip::load(dir / "a.ogg", true);
  EXPECT_TRUE(streamed->samples().empty());
  EXPECT_EQ(streamed->frames(), ogg->frames());

  dir.write("garbage.ogg", std::string(4096, 'x'));
  std::string wavBytes = dir.read("b.wav");
  // Thirty bytes keep the start of the WAV file but end inside its usual 44-byte header, so the
  // file looks like a sound and still cannot be read.
  dir.write("cut.wav", wavBytes.substr(0, 30));
  for (const char* bad : {"garbage.ogg", "cut.wav", "missing.wav"}) {
    try {
      AudioClip::load(dir / bad);
      ADD_FAILURE() << bad << " loaded";
    } catch (const Failure& e) {
      // The message must contain the file's name, so that a failure can be traced to its asset.
      EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
  }
}

TEST(AudioClipTest, SharedClipsLastUntilTheirFileChanges) {
  TempDir dir;
  writeSound(dir / "song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2);
  auto first = AudioClip::loadShared(dir / "song.ogg", true);
  // Compares pointers: an unchanged file requested in the same mode must give the very same clip
  // object.
  EXPECT_EQ(AudioClip::loadShared(dir / "song.ogg", true), first);
  EXPECT_NE(AudioClip::loadShared(dir / "song.ogg", false), first) << "a decoded clip is another kind";
  // Rewritten with another length: the next request reads it again.
  writeSound(dir / "song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 11025, 2);
  auto changed = AudioClip::loadShared(dir / "song.ogg", true);
  EXPECT_NE(changed, first);
  EXPECT_NEAR(changed->length(), 0.5f, 0.01f);
  EXPECT_NEAR(first->length(), 1.0f, 0.01f) << "a clip in use keeps its facts";
  std::filesystem::remove(dir / "song.ogg");
  // The clip handed out earlier does not stand in for a file that is gone.
  EXPECT_THROW(AudioClip::loadShared(dir / "song.ogg", true), Failure);
}

TEST_F(AudioSourceTest, OnTheNullBackEndPlaybackLastsTheClipLengthOverPitch) {
  // The timing below holds only without a device, when advance() alone moves playback.
  ASSERT_FALSE(AudioDevice::isOpen());
  struct Case {
    float pitch;
    bool loop;
    float playingAt, stoppedAt;  // seconds; stoppedAt < 0: still playing after 10 s
  };
  // A clip of 1 s at pitch 2 lasts 0.5 s and at pitch 0.5 lasts 2 s. Each case checks shortly
  // before and shortly after that moment, which leaves room for the 0.05 s steps.
  for (Case c : {Case{1, false, 0.95f, 1.05f}, Case{2, false, 0.45f, 0.55f}, Case{0.5f, false, 1.9f, 2.1f},
                 Case{1, true, 0.95f, -1}}) {
    AudioSource* s = source(second);
    s->pitch = c.pitch;
    s->loop = c.loop;
    EXPECT_FALSE(s->isPlaying());
    s->play();
    float t = 0;
    while (t + 0.05f <= c.playingAt) s->advance(0.05f), t += 0.05f;
    EXPECT_TRUE(s->isPlaying()) << "pitch " << c.pitch << " at " << t;
    float until = c.stoppedAt < 0 ? 10.0f : c.stoppedAt;
    while (t + 0.05f <= until) s->advance(0.05f), t += 0.05f;
    EXPECT_EQ(s->isPlaying(), c.stoppedAt < 0) << "pitch " << c.pitch << " at " << t;
    if (c.loop) {
      // The position wraps at the clip's end and does not keep growing over the 10 s.
      EXPECT_LT(s->time(), second->length());
    }
  }
}

TEST_F(AudioSourceTest, StopPlayAgainAndCopiedSettings) {
  AudioSource* a = source(second);
  a->volume = 0.3f;
  a->group = AudioMixer::kMusic;
  a->soundName = "Beep";
  std::vector<std::string> started;
  auto hook = Delegate<void(const std::string&)>::callable([&](const std::string& n) { started.push_back(n); });
  // OnAnyPlay belongs to the class, not to one source, and the handler refers to a local vector,
  // so it has to be removed again before the test returns.
  AudioSource::OnAnyPlay += hook;
  a->play();
  a->advance(0.5f);
  a->stop();
  EXPECT_FALSE(a->isPlaying());
  a->play();
  // Playing after a stop starts from the beginning, not from the 0.5 s reached before.
  EXPECT_FLOAT_EQ(a->time(), 0);

  AudioSource* b = source(nullptr);
  b->play();  // no clip: nothing
  EXPECT_FALSE(b->isPlaying());
  b->copySettingsFrom(*a);
  EXPECT_EQ(b->clip, second);
  EXPECT_FLOAT_EQ(b->volume, 0.3f);
  EXPECT_EQ(b->group, AudioMixer::kMusic);
  b->soundName.clear();
  b->play();
  AudioSource::OnAnyPlay -= hook;
  // Two plays of the first source report its sound name. The play without a clip reports nothing,
  // and the last one, with its sound name cleared, falls back to the clip's name.
  EXPECT_EQ(started, (std::vector<std::string>{"Beep", "Beep", "beep"}));

  // Disabling the object stops its sound.
  a->object().setActive(false);
  EXPECT_FALSE(a->isPlaying());
}
