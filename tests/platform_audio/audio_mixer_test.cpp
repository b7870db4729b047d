/*
 * Drives the shared mixer through named snapshots and advances its fades by hand with update(), so
 * that group volumes can be checked midway. Each step builds on the volumes left by the one
 * before.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_mixer.hpp"

using namespace roadvex::platform;

TEST(AudioMixerTest, SnapshotsSetGroupVolumesAtOnceOrOverTime) {
  AudioMixer& m = AudioMixer::main();
  m.transitionTo(m.snapshot("AllOn"), 0);
  EXPECT_EQ(m.currentSnapshot()->name, "AllOn");
  m.transitionTo(m.snapshot("SoundOff"), 0);
  EXPECT_FLOAT_EQ(m.effectiveVolume(AudioMixer::kSfx), 0.0f);
  EXPECT_FLOAT_EQ(m.effectiveVolume(AudioMixer::kMusic), 1.0f);

  // Music fades from 1 to 0 over 5 s, so 2.5 s gives 0.5. The next update overshoots to 5.5 s and
  // must stop at 0.
  m.transitionTo(m.snapshot("AllOff"), 5.0f);
  m.update(2.5f);
  EXPECT_TRUE(m.inTransition());
  EXPECT_NEAR(m.groupVolume(AudioMixer::kMusic), 0.5f, 1e-5f);
  m.update(3.0f);
  EXPECT_FALSE(m.inTransition());
  EXPECT_FLOAT_EQ(m.groupVolume(AudioMixer::kMusic), 0.0f);

  // A new transition starts from where the volumes are now.
  m.transitionTo(m.snapshot("MusicOff"), 2.0f);
  // Halfway through 2 s, effects have risen from 0 to 0.5.
  m.update(1.0f);
  EXPECT_NEAR(m.groupVolume(AudioMixer::kSfx), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(m.groupVolume(AudioMixer::kMusic), 0.0f);
  m.transitionTo(nullptr, 0);  // ignored
  EXPECT_EQ(m.currentSnapshot()->name, "MusicOff");
  EXPECT_EQ(m.snapshot("Nope"), nullptr);
}
