// The game's sounds in whole runs: headless through the trace, and in a window through OpenAL
// Soft's wave writer, which mixes what the game plays into a WAV file.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "run_game.hpp"
#include "support/temp_dir.hpp"

namespace {
using namespace roadvex::testing;

// Keeps trace order, so element 0 is the first time the sound played. A name that never played
// gives an empty list, not a failure, so check for that before indexing.
std::vector<double> soundTimes(const GameRun& run, const std::string& name) {
  std::vector<double> t;
  for (const auto& e : run.events("sound"))
    if (e["name"] == name) t.push_back(e["t"].get<double>());
  return t;
}

// The tolerance is inclusive and one match is enough; extra plays elsewhere don't matter. An empty
// list gives false, so a sound that never played fails the check too.
bool near(const std::vector<double>& times, double t, double tolerance) {
  return std::any_of(times.begin(), times.end(), [&](double x) { return std::fabs(x - t) <= tolerance; });
}

TEST(GameAudioTest, AnAutoplayLevelPlaysItsSoundsAtTheRightMoments) {
  TempDir data;
  GameRun run = runGame({"--headless", "--autoplay", "--levels", "1", "--trace", "--data-dir", data.path().string(),
                         "--seconds", "120"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.events("error").empty()) << run.out;
  EXPECT_NE(run.err.find("null back end"), std::string::npos) << "one log line says the game plays silently";

  // -1 means no Playing state seen yet. Only the first one is kept, so a later return to Playing
  // can't move the reference time.
  double playing = -1;
  for (const auto& e : run.events("state"))
    if (e["state"] == "Playing" && playing < 0) playing = e["t"];
  ASSERT_GE(playing, 0);
  EXPECT_TRUE(near(soundTimes(run, "EngineLoop"), playing, 0.05)) << "the engine starts with the level";
  EXPECT_TRUE(near(soundTimes(run, "PlayMusic"), playing, 0.05));
  ASSERT_FALSE(soundTimes(run, "MenuMusic").empty());
  EXPECT_LT(soundTimes(run, "MenuMusic")[0], playing);

  auto hits = soundTimes(run, "HitEnemy");
  auto health = run.events("enemy_health");
  ASSERT_FALSE(health.empty());
  // This runs one way: a health change needs a hit sound within 0.1 s, but a hit sound without a
  // health change isn't reported.
  for (const auto& h : health) EXPECT_TRUE(near(hits, h["t"], 0.1)) << "no hit sound near " << h.dump();
  for (const auto& d : run.events("car_destroyed"))
    EXPECT_TRUE(near(soundTimes(run, d["type"] == "Enemy" ? "Wreck" : "TrafficWreck"), d["t"], 0.1)) << d.dump();
  auto ends = run.events("level_end");
  ASSERT_EQ(ends.size(), 1u);
  const std::string jingle = ends[0]["completed"] == true ? "LevelCompleted" : "LevelFailed";
  EXPECT_TRUE(near(soundTimes(run, jingle), ends[0]["t"], 0.1));
  if (ends[0]["completed"] == true) {
    EXPECT_FALSE(soundTimes(run, "StarBurst").empty());
  }
}

TEST(GameAudioTest, ALevelLeftToRunOutBeepsItsLastFiveSecondsAndCountsTheConsolation) {
  TempDir data;
  // The second wait must outlast both the level and the coins counted after it, because quit ends
  // the run and the checks below need level_end and four Coin sounds.
  data.write("idle.txt", "wait 1\nclick StartButton\nwait 63\nquit\n");
  GameRun run = runGame({"--headless", "--script", (data / "idle.txt").string(), "--trace", "--data-dir",
                         data.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto ends = run.events("level_end");
  ASSERT_EQ(ends.size(), 1u);
  ASSERT_EQ(ends[0]["completed"], false);
  const double end = ends[0]["t"];
  auto ticks = soundTimes(run, "CountdownTick");
  ASSERT_EQ(ticks.size(), 5u);
  // Tick 0 is due 5 s before the end and tick 4 is due 1 s before it, so none falls on the end
  // itself.
  for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(end - ticks[i], 5.0 - double(i), 0.15) << i;
  EXPECT_TRUE(near(soundTimes(run, "LevelFailed"), end, 0.05));
  auto coins = soundTimes(run, "Coin");
  ASSERT_EQ(coins.size(), 4u);
  EXPECT_GT(coins[0], end + 0.3) << "the jingle leads";
}

// ---- the mix, written by OpenAL Soft's wave back end
struct Mix {
  GameRun run;
  int rate = 0;
  std::vector<float> samples;  // channels averaged
  // Seconds from the start of the file to the trace's t = 0, found from the first sound.
  double offset = 0;

  // Takes trace times and scans up to, but not including, the sample at `to`. An empty or reversed
  // range gives 0, the same as silence.
  float peak(double from, double to) const {
    float p = 0;
    for (std::size_t i = index(from); i < index(to); ++i) p = std::max(p, std::fabs(samples[i]));
    return p;
  }
  // Level relative to full scale: a steady 0.1 gives -20 dB. Silence and an empty range return
  // -200, which keeps log10 away from zero.
  float rmsDb(double from, double to) const {
    double sum = 0;
    std::size_t a = index(from), b = index(to);
    for (std::size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
    double rms = b > a ? std::sqrt(sum / double(b - a)) : 0;
    return rms > 0 ? float(20 * std::log10(rms)) : -200.0f;
  }
  double seconds() const { return rate ? double(samples.size()) / rate : 0; }
  // Turns a trace time into a sample position. With an offset of 1.5 s at 48000 Hz, t = 2 gives
  // 168000. Negative results are raised to 0 before the cast, since converting a negative double
  // to an unsigned type is undefined, and times past the end stop at the sample count.
  std::size_t index(double t) const {
    return std::min(samples.size(), std::size_t(std::max(0.0, (t + offset) * rate)));
  }
};

// Runs the game on a virtual display with software OpenGL. ALSOFT_CONF points OpenAL Soft at a
// config that selects the wave driver, so that file has to be written before the launch, and the
// WAV is read only after the program has returned.
Mix playInWindow(const std::string& preferences, double seconds) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  if (!preferences.empty()) dir.write("data/preferences.json", preferences);
  const std::string wav = (dir / "mix.wav").string();
  dir.write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + wav + "\n");
  std::vector<std::string> argv{"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", gameBinary().string(),
                                "--autoplay", "--levels", "1", "--trace", "--window", "360x640",
                                "--seconds", std::to_string(seconds), "--data-dir", (dir / "data").string()};
  Mix mix;
  mix.run = runProgram(argv, {"LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_CONF=" + (dir / "alsoft.conf").string()});
  SF_INFO info{};
  SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
  // Without a readable WAV the rate stays 0 and seconds() reports 0, but the run is still
  // returned, so the caller can show its exit code and error output.
  if (!f) return mix;
  std::vector<float> frames(std::size_t(info.frames * info.channels));
  sf_readf_float(f, frames.data(), info.frames);
  sf_close(f);
  mix.rate = info.samplerate;
  // Samples are interleaved: in stereo, frame 3 sits at positions 6 and 7. Dividing by the channel
  // count keeps the average within the range of the inputs.
  for (sf_count_t i = 0; i < info.frames; ++i) {
    float s = 0;
    for (int c = 0; c < info.channels; ++c) s += frames[std::size_t(i * info.channels + c)];
    mix.samples.push_back(s / float(info.channels));
  }
  return mix;
}

// Aligns the file with the trace at the onset of the named sound (the first one heard).
void alignAt(Mix& mix, const std::string& firstSound) {
  auto t = soundTimes(mix.run, firstSound);
  ASSERT_FALSE(t.empty()) << firstSound;
  // The threshold skips faint noise, so the onset is the first clearly audible sample.
  auto it = std::find_if(mix.samples.begin(), mix.samples.end(), [](float s) { return std::fabs(s) > 1e-3f; });
  ASSERT_NE(it, mix.samples.end()) << "the mix is silent";
  // If the onset is 2.0 s into the file and the trace puts the sound at 0.5 s, the offset is 1.5
  // s, and index(0.5) lands on the onset.
  mix.offset = double(it - mix.samples.begin()) / mix.rate - t[0];
}

constexpr const char* kAllOn = "";
constexpr const char* kMusicOff = R"({"musicOn": {"int": 0}})";
constexpr const char* kAllOff = R"({"soundOn": {"int": 0}, "musicOn": {"int": 0}})";

TEST(GameAudioMixTest, AScriptedLevelIsHeardWithItsEngineAndItsHits) {
  Mix mix = playInWindow(kAllOn, 40);
  ASSERT_EQ(mix.run.exitCode, 0) << mix.run.err;
  ASSERT_GT(mix.seconds(), 20) << mix.run.err;
  alignAt(mix, "MenuMusic");
  auto playing = soundTimes(mix.run, "EngineLoop");
  ASSERT_FALSE(playing.empty());
  // The file's length less the offset is its end in trace time. The half-second margins leave out
  // the engine's start and the cut at the end.
  EXPECT_GT(mix.rmsDb(playing[0] + 0.5, mix.seconds() - mix.offset - 0.5), -35) << "playing is loud";
  EXPECT_LT(mix.peak(0, mix.seconds()), 0.99f) << "no clipping";
  // A hit is louder than anything the menu music reaches. The trace's clock runs on frame times,
  // which a loaded machine stretches, so each hit is looked for within half a second.
  auto clicks = soundTimes(mix.run, "ButtonClick");
  ASSERT_FALSE(clicks.empty());
  // Between the start of the menu music and the first click only the music should sound, which
  // makes this peak the reference for the hits.
  const float music = mix.peak(soundTimes(mix.run, "MenuMusic")[0] + 0.2, clicks[0] - 0.1);
  EXPECT_GT(music, 0.05f);
  int heard = 0, checked = 0;
  for (double t : soundTimes(mix.run, "HitEnemy")) {
    // Skips hits whose search window would run past the end of the recording; they count neither
    // as heard nor as missed.
    if (t + 1.0 > mix.seconds() - mix.offset) continue;
    ++checked;
    if (mix.peak(t - 0.5, t + 1.0) > 1.5f * music) ++heard;
  }
  ASSERT_GT(checked, 0) << "the bot hit the enemy in time";
  // A loaded machine can stall a frame long enough to shift one hit out of its window.
  EXPECT_GE(heard * 4, checked * 3) << heard << " of " << checked << " hits heard; music peak " << music;
}

TEST(GameAudioMixTest, WithMusicOffOnlyTheEffectsRemain) {
  Mix mix = playInWindow(kMusicOff, 8);
  ASSERT_EQ(mix.run.exitCode, 0) << mix.run.err;
  alignAt(mix, "ButtonClick");
  auto playing = soundTimes(mix.run, "EngineLoop");
  ASSERT_FALSE(playing.empty());
  // -mix.offset maps to the file's first sample, so this covers everything up to 0.1 s before the
  // engine starts.
  EXPECT_LT(mix.peak(-mix.offset, playing[0] - 0.1), 1e-3f) << "the menu has no music";
  EXPECT_GT(mix.rmsDb(playing[0] + 0.3, playing[0] + 3), -40) << "the engine runs";
}

TEST(GameAudioMixTest, WithSoundAndMusicOffTheMixIsSilent) {
  Mix mix = playInWindow(kAllOff, 8);
  ASSERT_EQ(mix.run.exitCode, 0) << mix.run.err;
  // An empty recording would also have a peak of 0, so the length is checked first. A silent mix
  // has no onset to align on, so the offset stays 0 and times count from the start of the file.
  ASSERT_GT(mix.seconds(), 4) << mix.run.err;
  EXPECT_FALSE(soundTimes(mix.run, "EngineLoop").empty()) << "the sounds still play, muted by the mixer";
  EXPECT_LT(mix.peak(0, mix.seconds()), 1e-4f);
}

}  // namespace
