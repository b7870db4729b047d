#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/failure.hpp"
#include "support/temp_dir.hpp"

namespace roadvex::platform {
namespace {

std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.what();
  }
  return "no failure";
}

void expectSameClip(const AudioClip& a, const AudioClip& b) {
  EXPECT_EQ(a.frames(), b.frames());
  EXPECT_EQ(a.channels(), b.channels());
  EXPECT_EQ(a.sampleRate(), b.sampleRate());
  EXPECT_EQ(a.name(), b.name());
  EXPECT_TRUE(a.samples() == b.samples());
}

// A preloaded clip is what load gives: the same samples, the same failure for a file that is no
// sound or is missing, the new contents of a file rewritten since; and it is handed out once.
TEST(AudioClipTest, PreloadedClipsAreWhatLoadGives) {
  roadvex::testing::TempDir dir;
  const auto clips = roadvex::testing::sourceDir() / "assets" / "audio" / "clips";
  const auto good = dir / "good.ogg", rewritten = dir / "rewritten.ogg", bad = dir / "bad.ogg", missing = dir / "missing.ogg";
  std::filesystem::copy_file(clips / "coin.ogg", good);
  std::filesystem::copy_file(clips / "coin.ogg", rewritten);
  std::ofstream(bad) << "not a sound at all";
  AudioClip::preload({rewritten, good, bad, missing});
  for (const auto& file : {bad, missing}) {
    const std::string expected = failureOf([&] { AudioClip::load(file); });
    EXPECT_NE(expected, "no failure");
    EXPECT_EQ(failureOf([&] { AudioClip::preloaded(file); }), expected) << file;
  }
  // Decoded before bad was: its file changes after its preload.
  std::filesystem::remove(rewritten);
  std::filesystem::copy_file(clips / "wreck.ogg", rewritten);
  const auto fresh = AudioClip::preloaded(rewritten);
  EXPECT_NE(fresh->frames(), AudioClip::load(good)->frames());
  expectSameClip(*fresh, *AudioClip::load(rewritten));

  expectSameClip(*AudioClip::preloaded(good), *AudioClip::load(good));
  expectSameClip(*AudioClip::preloaded(good), *AudioClip::load(good));  // taken: loaded anew
}

}  // namespace
}  // namespace roadvex::platform
