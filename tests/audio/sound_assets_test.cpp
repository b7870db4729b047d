// The committed sounds, as the synth tool wrote them: levels, clean ends and seamless loops.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/tool_runner.hpp"

namespace {
namespace fs = std::filesystem;

// Interleaved samples of one sound file. A file that couldn't be opened leaves channels at 0, and
// frames() then returns 0 instead of dividing by it.
struct Decoded {
  int channels = 0, rate = 0;
  std::vector<float> samples;
  std::size_t frames() const { return channels ? samples.size() / std::size_t(channels) : 0; }
  // The bounds are frames, not samples, and every channel is searched. An end beyond the clip is
  // cut to its length.
  float peak(std::size_t from, std::size_t to) const {
    float p = 0;
    for (std::size_t i = from * channels; i < std::min(to, frames()) * channels; ++i) p = std::max(p, std::fabs(samples[i]));
    return p;
  }
};

Decoded decode(const fs::path& file) {
  Decoded d;
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return d;
  d.channels = info.channels;
  d.rate = info.samplerate;
  d.samples.resize(std::size_t(info.frames * info.channels));
  sf_readf_float(f, d.samples.data(), info.frames);
  sf_close(f);
  return d;
}

// Converts amplitude to decibels: about 0.708 gives -3. The floor of 1e-9 turns silence into -180
// instead of minus infinity.
double db(float x) { return 20 * std::log10(std::max(x, 1e-9f)); }

// Largest step over the loop point relative to the largest step inside the clip.
float loopJump(const Decoded& d) {
  // When a clip repeats, its last frame is followed by its first, so that step is compared with
  // the steps between neighbouring frames. A wrap of 0.01 against 0.04 inside gives 0.25. A clip
  // with no steps inside returns 1, which fails the caller's limit. Needs at least one frame, as n
  // - 1 would wrap around.
  float inside = 0, wrap = 0;
  const std::size_t n = d.frames();
  for (int c = 0; c < d.channels; ++c) {
    for (std::size_t i = 1; i < n; ++i)
      inside = std::max(inside, std::fabs(d.samples[i * d.channels + c] - d.samples[(i - 1) * d.channels + c]));
    wrap = std::max(wrap, std::fabs(d.samples[std::size_t(c)] - d.samples[(n - 1) * d.channels + c]));
  }
  return inside > 0 ? wrap / inside : 1;
}

TEST(SoundAssetsTest, EveryClipPeaksNearMinusThreeAndStartsAndEndsWithoutAClick) {
  const fs::path clips = roadvex::testing::sourceDir() / "assets/audio/clips";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(clips)) {
    const std::string name = entry.path().stem().string();
    Decoded d = decode(entry.path());
    ASSERT_GT(d.frames(), 0u) << name;
    ++count;
    EXPECT_NEAR(db(d.peak(0, d.frames())), -3.0, 0.7) << name;
    // rfind with position 0 matches only at the start, so this tests for a prefix. Loops are
    // judged at their wrap point, since they needn't begin or end in silence.
    const bool loop = name == "engine_loop" || name.rfind("music_", 0) == 0;
    if (loop) {
      EXPECT_LT(loopJump(d), 0.5f) << name << " clicks at its loop point";
    } else {
      // Frames per millisecond, rounded down: 44100 Hz gives 44, so the 5 ms tail below is 220
      // frames.
      const std::size_t ms = std::size_t(d.rate / 1000);
      // From silence, a first step above -26 dBFS clicks (Vorbis leaves a little noise there).
      EXPECT_LT(d.peak(0, 2), 0.05f) << name << " starts with a click";
      EXPECT_LT(d.peak(d.frames() - 5 * ms, d.frames()), 0.05f) << name << " is cut off";
      // A short attack: the first 30 ms already reach a quarter of the peak.
      EXPECT_GT(d.peak(0, 30 * ms), 0.25f * d.peak(0, d.frames())) << name << " starts too slowly";
    }
    if (name.rfind("music_", 0) == 0) {
      EXPECT_EQ(d.channels, 2) << name;
      EXPECT_GE(double(d.frames()) / d.rate, 30.0) << name;
    }
  }
  // Adding or removing a clip means changing this number. It also keeps an empty folder from
  // passing unchecked.
  EXPECT_EQ(count, 16);
}

TEST(SoundAssetsTest, TheSynthToolWritesAndMeasuresOneSound) {
  ::setenv("ROADVEX_BUILD_DIR", ROADVEX_DEFAULT_BUILD_DIR, 0);
  ASSERT_FALSE(roadvex::testing::toolPath().empty());
  roadvex::testing::TempDir dir;
  auto run = roadvex::testing::runTool("synth \"" + dir.path().string() + "\" --only coin", dir / "err.txt");
  ASSERT_EQ(run.status, 0) << dir.read("err.txt");
  auto report = nlohmann::json::parse(run.out);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0]["name"], "coin");
  EXPECT_NEAR(report[0]["peak_db"].get<double>(), -3.0, 0.4);
  Decoded d = decode(dir / "coin.ogg");
  // Vorbis is lossy, so encoding can shift the peak. The tight tolerance requires the reported
  // figure to match the file as it decodes.
  EXPECT_NEAR(db(d.peak(0, d.frames())), report[0]["peak_db"].get<double>(), 0.01);

  // An unknown name must fail and be named in the error output, which goes to its own file to stay
  // apart from the first run's.
  auto none = roadvex::testing::runTool("synth \"" + dir.path().string() + "\" --only nothing", dir / "err2.txt");
  EXPECT_NE(none.status, 0);
  EXPECT_NE(dir.read("err2.txt").find("no sound named nothing"), std::string::npos);
}

}  // namespace
